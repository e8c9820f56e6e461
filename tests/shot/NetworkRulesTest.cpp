#include "shot/NetworkRules.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace pagrovix {
namespace {

TEST(NetworkRules, AnOriginIsSchemeHostAndPortWhateverTheAddressWrites) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"http://example.org/a/b?c#d", "http://example.org:80"},
        {"https://example.org", "https://example.org:443"},
        {"HTTPS://Example.ORG:443/", "https://example.org:443"},
        {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080"},
        {"http://user:password@example.org:81/", "http://example.org:81"},
        {"http://[::1]:8000/", "http://[::1]:8000"},
        {"http://example.org.evil.test/", "http://example.org.evil.test:80"},
        {"file:///tmp/page.html", std::nullopt},
        {"data:text/html,hello", std::nullopt},
        {"not an address", std::nullopt},
    };
    for (const auto& [address, origin] : cases) {
        EXPECT_EQ(WebOrigin(address), origin) << address;
    }
    // The engine reports an origin in parts, the default port as 0.
    EXPECT_EQ(WebOrigin("HTTP", "Example.org", 0), WebOrigin("http://example.org/"));
    EXPECT_EQ(WebOrigin("https", "::1", 8443), WebOrigin("https://[::1]:8443/"));
    EXPECT_EQ(WebOrigin("ftp", "example.org", 21), std::nullopt);
    EXPECT_EQ(WebOrigin("http", "", 80), std::nullopt);
}

TEST(NetworkRules, AProxyIsAnHttpOrSocksAddressWithAHost) {
    for (const char* good : {"http://proxy:3128", "https://proxy.example/",
                             "socks://127.0.0.1:9050", "socks4://h:1080", "SOCKS5://[::1]:1080"}) {
        EXPECT_TRUE(IsProxyAddress(good)) << good;
    }
    for (const char* bad : {"proxy:3128", "ftp://proxy", "socks5://", "http:///path", "", "h"}) {
        EXPECT_FALSE(IsProxyAddress(bad)) << bad;
    }
}

TEST(NetworkRules, CertificateProblemsAreNamedInWords) {
    EXPECT_EQ(CertificateProblems(G_TLS_CERTIFICATE_UNKNOWN_CA),
              "the certificate is not trusted (unknown authority)");
    EXPECT_EQ(CertificateProblems(G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_BAD_IDENTITY),
              "the certificate is for another host name; the certificate has expired");
    EXPECT_EQ(CertificateProblems(0), "the certificate was refused");
}

}  // namespace
}  // namespace pagrovix
