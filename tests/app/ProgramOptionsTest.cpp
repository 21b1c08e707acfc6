/*
 * Checks the command-line parser that turns argument lists into program options, the service
 * addresses built from an API base, and the guarded emptying of a data folder. A failed parse
 * returns an empty result and writes a message into the error string; the refusal cases search
 * that message for a telling word. The folder tests work inside the test context's data folder, so
 * every path they create stays under it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Program.h"
#include "platform/testing/TestContext.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramOptionsTest, ReadsEveryOption) {
    std::string error;
    auto options = parseProgramOptions({"--port", "0", "--control", "--data", "/tmp/x", "--fresh", "--screen",
                                        "414x736@3", "--script", "s.pavo", "--check"},
                                       error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->port, 0);
    EXPECT_TRUE(options->control);
    EXPECT_EQ(options->dataDir, "/tmp/x");
    EXPECT_TRUE(options->fresh);
    EXPECT_EQ(options->screen, "414x736@3");
    EXPECT_EQ(options->script, "s.pavo");
    EXPECT_TRUE(options->check);

    // With no arguments the parse still succeeds. Port -1 means no port was given, so the
    // setting's value applies, and the API URL stays empty.
    auto none = parseProgramOptions({}, error);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->port, -1) << "no port given: the setting's";
    EXPECT_TRUE(none->apiUrl.empty());
}

TEST(ProgramOptionsTest, RefusesWhatCannotWork) {
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    // Each case pairs its arguments with a word the error must contain. A port of 70000 is above
    // the 65535 limit, 8o8o contains letters, and --api refuses both --port and --control. A bare
    // word such as a script name is an unknown argument.
    for (const Case& c : std::vector<Case>{
             {{"--port", "70000"}, "--port"},
             {{"--port", "8o8o"}, "--port"},
             {{"--port"}, "needs a value"},
             {{"--screen", "400x800@2"}, "--screen"},
             {{"--api", "ftp://example.com/"}, "--api"},
             {{"--api", "http://127.0.0.1:9/", "--port", "9"}, "not with --api"},
             {{"--api", "http://127.0.0.1:9/", "--control"}, "not with --api"},
             {{"--verbose"}, "unknown argument"},
             {{"script.pavo"}, "unknown argument"},
         }) {
        std::string error;
        EXPECT_FALSE(parseProgramOptions(c.args, error)) << c.args.front();
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.args.front() << ": " << error;
    }
}

TEST(ProgramOptionsTest, ServicesHangUnderTheApiBase) {
    // The base is given both with and without its trailing slash, and both give the same
    // slash-ended API URL. The image root has no trailing slash, so a relative path is joined to
    // it with a leading one.
    for (std::string base : {"http://127.0.0.1:4321/", "http://127.0.0.1:4321"}) {
        ServiceUrls urls = serviceUrlsFor(base);
        EXPECT_EQ(urls.api, "http://127.0.0.1:4321/");
        EXPECT_EQ(urls.images + "/guide/1.jpg", "http://127.0.0.1:4321/img/guide/1.jpg");
        EXPECT_EQ(urls.wechat, "http://127.0.0.1:4321/wechat/");
        EXPECT_EQ(urls.weibo, "http://127.0.0.1:4321/weibo/");
    }
}

class DataFolderTest : public ::testing::Test {
protected:
    platform::testing::TestContext context;
    fs::path root = fs::path(context.dataFolder()) / "folders";
};

TEST_F(DataFolderTest, FreshEmptiesOnlyAFolderThisProgramMade) {
    std::string error;
    fs::path ours = root / "ours";
    // Only a folder prepared this way may be emptied later. Emptying removes the folder's contents
    // but keeps the folder itself.
    ASSERT_TRUE(prepareDataFolder(ours.string(), error)) << error;
    fs::create_directories(ours / "Documents");
    std::ofstream(ours / "Documents" / "pavo.db") << "data";
    ASSERT_TRUE(emptyDataFolder(ours.string(), error)) << error;
    EXPECT_TRUE(fs::is_empty(ours));

    fs::path theirs = root / "theirs";
    fs::create_directories(theirs);
    std::ofstream(theirs / "thesis.txt") << "years of work";
    // A folder the program never prepared is refused with an error, and its file stays in place. A
    // missing path counts as already empty, while a plain file is refused.
    EXPECT_FALSE(emptyDataFolder(theirs.string(), error));
    EXPECT_NE(error.find("only a data folder pavo made"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(theirs / "thesis.txt"));

    EXPECT_TRUE(emptyDataFolder((root / "missing").string(), error)) << "nothing to empty";
    std::ofstream(root / "file") << "x";
    EXPECT_FALSE(emptyDataFolder((root / "file").string(), error));
}

}  // namespace
