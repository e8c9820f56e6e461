#include "shot/JobList.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "imaging/Error.h"

namespace pagrovix {
namespace {

std::vector<std::string> Addresses(const std::vector<ShotJob>& jobs) {
    std::vector<std::string> addresses;
    for (const ShotJob& job : jobs) {
        addresses.push_back(job.address);
    }
    return addresses;
}

std::vector<std::string> Outputs(const std::vector<ShotJob>& jobs) {
    std::vector<std::string> outputs;
    for (const ShotJob& job : jobs) {
        outputs.push_back(job.output);
    }
    return outputs;
}

TEST(JobList, LinesSplitAtBlanksAndQuotesKeepThemTogether) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"a b", {"a", "b"}},
        {"  a\t\tb  \r", {"a", "b"}},
        {"a", {"a"}},
        {R"("my docs/a b.html" "out put.png")", {"my docs/a b.html", "out put.png"}},
        {R"("say \"hi\"" "back\\slash.png")", {R"(say "hi")", R"(back\slash.png)"}},
        {R"("c:\x" "")", {R"(c:\x)", ""}},
        {R"(a"b c)", {R"(a"b)", "c"}},
    };
    for (const auto& [line, fields] : cases) {
        EXPECT_EQ(SplitListLine(line), fields) << line;
    }
    for (const char* bad : {R"("open)", R"("a"b c.png)"}) {
        EXPECT_THROW(SplitListLine(bad), Error) << bad;
    }
}

TEST(JobList, EachLineIsAJobAndABadOneNamesItsLineNumber) {
    const std::string text =
        "# pages\n"
        "\n"
        "a.html a.png\r\n"
        "   # indented comment\n"
        "b.html\n"
        "c.html c.gif\n"
        "d.html d.JPEG\n"
        "e f g.png\n"
        "\"unclosed x.png\n"
        "\" \" x.png\n"
        "last.html";  // no newline at the end
    const std::vector<ShotJob> named = ReadJobList(text, "pages.txt", true);
    ASSERT_EQ(named.size(), 8u);
    EXPECT_EQ(Addresses(named),
              (std::vector<std::string>{"a.html", "b.html", "pages.txt line 6", "d.html",
                                        "pages.txt line 8", "pages.txt line 9", "pages.txt line 10",
                                        "last.html"}));
    EXPECT_EQ(named[0].output, "a.png");
    EXPECT_EQ(named[1].output, "");  // named later, after the address
    EXPECT_EQ(named[3].format, ImageFormat::Jpeg);
    EXPECT_NE(named[2].problem.find("\"c.gif\" must end in .png"), std::string::npos);
    EXPECT_NE(named[4].problem.find("double quotes"), std::string::npos);
    EXPECT_NE(named[5].problem.find("quote is not closed"), std::string::npos);
    EXPECT_NE(named[6].problem.find("ADDRESS is empty"), std::string::npos);
    for (const std::size_t good : {0u, 1u, 3u, 7u}) {
        EXPECT_EQ(named[good].problem, "") << good;
    }
    // Without --output-dir an address alone is a bad line.
    const std::vector<ShotJob> paired = ReadJobList(text, "-", false);
    EXPECT_EQ(paired[1].address, "- line 5");
    EXPECT_NE(paired[1].problem.find("no OUTPUT for \"b.html\""), std::string::npos);
}

TEST(JobList, ListsSavedOnOtherSystemsReadAsTheyShowAndNoLineIsEndless) {
    // A byte-order mark and CRLF line ends, as some editors save text.
    const std::vector<ShotJob> jobs =
        ReadJobList("\xEF\xBB\xBF" "first.html \"first.png\"\r\nsecond.html second.png\r\n", "l", false);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(Addresses(jobs), (std::vector<std::string>{"first.html", "second.html"}));
    EXPECT_EQ(Outputs(jobs), (std::vector<std::string>{"first.png", "second.png"}));
    EXPECT_EQ(jobs[0].problem, "");

    std::istringstream fine("a.html a.png\n" + std::string(kLongestListLine, 'x') + "\n");
    EXPECT_EQ(ReadListText(fine, "l").size(), 13 + kLongestListLine + 1);
    std::istringstream endless("a.html a.png\nb.html b.png\n" +
                               std::string(kLongestListLine + 1, '\0'));
    try {
        ReadListText(endless, "zero");
        ADD_FAILURE() << "an endless line was read";
    } catch (const UsageError& error) {
        EXPECT_NE(std::string(error.what()).find("--list \"zero\" line 3 is longer than 65536"),
                  std::string::npos)
            << error.what();
    }
}

TEST(JobList, FileNamesComeFromHostAndPathMadeSafe) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://example.org/", "example.org"},
        {"https://example.org/docs/a b.html?x=1&y=2#top", "example.org_docs_a_b.html_x_1_y_2"},
        {"http://user:secret@example.org:8080/x", "example.org_8080_x"},
        {"example.org/index.html", "example.org_index.html"},
        {"file:///usr/share/doc/x/index.html", "usr_share_doc_x_index.html"},
        {"docs/../api.html", "docs_.._api.html"},
        {"../..", "page"},
        {"about:blank", "blank"},
        {"https://例え.jp/ページ", "jp"},
        {".hidden/", "hidden"},
        {"", "page"},
        {std::string(300, 'a'), std::string(200, 'a')},
    };
    for (const auto& [address, name] : cases) {
        EXPECT_EQ(NameForAddress(address), name) << address;
    }
}

TEST(JobList, NamesTakeANumberWhenTheListHasThemAlready) {
    std::vector<ShotJob> jobs(7);
    const char* addresses[] = {"a.org", "a.org", "a.org/", "a.org-2", "b.org", "c", "a.org"};
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].address = addresses[i];
    }
    jobs[4].output = "mine.png";  // given outputs stay
    jobs[5].problem = "bad line";
    NameOutputs(jobs, "out", ImageFormat::Bmp);
    EXPECT_EQ(Outputs(jobs),
              (std::vector<std::string>{"out/a.org.bmp", "out/a.org-2.bmp", "out/a.org-3.bmp",
                                        "out/a.org-2-2.bmp", "mine.png", "", "out/a.org-4.bmp"}));
    EXPECT_EQ(jobs[1].format, ImageFormat::Bmp);
    EXPECT_TRUE(jobs[0].namedByProgram);
    EXPECT_FALSE(jobs[4].namedByProgram);
}

TEST(JobList, EveryOutputOfTheRunIsOneJobsAlone) {
    // A made name steps around a name the person gave, however it is spelt.
    std::vector<ShotJob> jobs(3);
    jobs[0].address = "b.org";
    jobs[1].address = "x";
    jobs[1].output = "./out/x/../b.org.png";
    jobs[2].address = "b.org";
    NameOutputs(jobs, "out", ImageFormat::Png);
    EXPECT_EQ(Outputs(jobs), (std::vector<std::string>{"out/b.org-2.png", "./out/x/../b.org.png",
                                                       "out/b.org-3.png"}));
    EXPECT_NO_THROW(CheckOutputsDistinct(jobs));

    // Two jobs the person pointed at one file: neither may silently lose its picture.
    const std::vector<ShotJob> listed =
        ReadJobList("a.html shot.png\nb.html other.png\nc.html ./shot.png\n", "l.txt", false);
    try {
        CheckOutputsDistinct(listed);
        ADD_FAILURE() << "two jobs wrote one file";
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(),
                     "\"./shot.png\" is the OUTPUT of l.txt line 1 (a.html) and of l.txt line 3 "
                     "(c.html): one file cannot hold both pictures");
    }
}

TEST(JobList, ShardsTakeTurnsAndTogetherHoldEveryJobOnce) {
    std::vector<ShotJob> jobs(10);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].address = std::to_string(i);
    }
    const std::vector<std::tuple<int, int, std::vector<std::string>>> cases = {
        {1, 1, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {1, 3, {"0", "3", "6", "9"}},
        {2, 3, {"1", "4", "7"}},
        {3, 3, {"2", "5", "8"}},
        {10, 10, {"9"}},
        {7, 12, {"6"}},
        {11, 12, {}},
    };
    for (const auto& [index, count, kept] : cases) {
        EXPECT_EQ(Addresses(KeepShard(jobs, {index, count})), kept) << index << "/" << count;
    }
}

TEST(JobList, PlanNamesTheWholeListBeforeSharding) {
    ShotOptions options;
    options.jobs.resize(1);
    options.jobs[0].address = "x.org";
    options.listFile = "l.txt";
    options.outputDir = "out";
    options.shard = Shard{2, 2};
    const std::vector<ShotJob> jobs = PlanJobs(options, "x.org\ny.org\nx.org\nbad \"\nx.org\n");
    // The command line's job comes first; every shard numbers the names as the whole run does.
    EXPECT_EQ(Outputs(jobs),
              (std::vector<std::string>{"out/x.org-2.png", "out/x.org-3.png", "out/x.org-4.png"}));
    options.shard = Shard{1, 2};
    EXPECT_EQ(Addresses(PlanJobs(options, "x.org\ny.org\nx.org\nbad \"\nx.org\n")),
              (std::vector<std::string>{"x.org", "y.org", "l.txt line 4"}));
}

TEST(JobList, ExistingOutputsAreLeftOut) {
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("pagrovix-joblist-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    std::ofstream((folder / "done.png").string()) << "x";
    std::vector<ShotJob> jobs(3);
    jobs[0].output = (folder / "done.png").string();
    jobs[1].output = (folder / "todo.png").string();
    jobs[2].output = (folder / "done.png").string();
    jobs[2].problem = "bad line";  // still reported
    EXPECT_EQ(DropExisting(jobs).size(), 1u);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].output, (folder / "todo.png").string());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace pagrovix
