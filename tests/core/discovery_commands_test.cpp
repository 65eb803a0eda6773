// scan_assets, extract_help and get_system_info through the dispatcher: arguments,
// answers, and calls that run side by side.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "core/dispatcher.hpp"
#include "core/server_process.hpp"
#include "dispatch_call.hpp"
#include "proc_probe.hpp"
#include "recording_sink.hpp"
#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using orvane::core::Dispatcher;
using orvane::core::Json;
using namespace std::chrono_literals;

// Members are built in declaration order, so sink and state exist before the dispatcher takes
// references to them.
struct Commands {
    orvane::test::RecordingSink sink;
    orvane::core::ServerProcessState state;
    Dispatcher dispatcher{sink, state};
};

// An argument error names both the key and the command. A null where a string is expected is a
// type error.
TEST(DiscoveryCommands, ArgumentsAreTakenByKey) {
    Commands c;
    auto outcome = orvane::test::dispatch_call(c.dispatcher, "scan_assets", "{}");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text,
              "invalid args `customSearchDirs` for command `scan_assets`: command scan_assets missing required key "
              "customSearchDirs");
    outcome = orvane::test::dispatch_call(c.dispatcher, "extract_help", R"({"binaryPath":null})");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text,
              "invalid args `binaryPath` for command `extract_help`: invalid type: null, expected a string");
    // An all-blank path passes the argument checks, so the call succeeds while the command answers
    // success false; the unknown key "other" is ignored.
    outcome = orvane::test::dispatch_call(c.dispatcher, "extract_help", R"({"binaryPath":"  ","other":1})");
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.text, R"({"error":"No binary path provided","success":false})");
}

TEST(DiscoveryCommands, ScanAndSystemInfoAnswerTheirRecords) {
    Commands c;
    const orvane::test::TempFolder temp("orvane-cmd");
    const std::string dir = temp.text();
    fs::create_directories(dir + "/m");
    std::ofstream(dir + "/m/tiny.gguf") << "x";
    auto outcome = orvane::test::dispatch_call(c.dispatcher, "scan_assets", Json{{"customSearchDirs", {dir}}}.dump());
    ASSERT_TRUE(outcome.ok) << outcome.text;
    const Json scan = Json::parse(outcome.text);
    // Keys come back in the order the command wrote them, with "binaries" first.
    EXPECT_EQ(scan.begin().key(), "binaries");
    bool found = false;
    // The one-byte file shows up with sizeGB 0.0 and its folder beside its path.
    for (const Json& model : scan["models"]) {
        found = found ||
                (model ==
                 Json{{"name", "tiny.gguf"}, {"path", dir + "/m/tiny.gguf"}, {"sizeGB", 0.0}, {"folder", dir + "/m"}});
    }
    EXPECT_TRUE(found) << outcome.text;

    // Arguments the command does not take are ignored.
    outcome = orvane::test::dispatch_call(c.dispatcher, "get_system_info", R"({"state":"x","params":[1]})");
    ASSERT_TRUE(outcome.ok) << outcome.text;
    // The answer is compact JSON: no space comes before any quote.
    EXPECT_EQ(outcome.text.find(' ' + std::string("\"")), std::string::npos);
    const Json info = Json::parse(outcome.text);
    std::vector<std::string> keys;
    for (auto it = info.begin(); it != info.end(); ++it) keys.push_back(it.key());
    // The key order is fixed, not merely the set of keys.
    EXPECT_EQ(keys, (std::vector<std::string>{"totalMemGB", "freeMemGB", "usedMemGB", "cpuModel", "cpuCores", "gpus"}));
    EXPECT_GT(info["totalMemGB"].get<double>(), 0.0);
    EXPECT_GT(info["cpuCores"].get<unsigned>(), 0u);
    EXPECT_NE(info["cpuModel"], "Unknown CPU");
}

TEST(DiscoveryCommands, HungHelpRunHoldsNoOtherCall) {
    Commands c;
    const orvane::test::TempFolder temp("orvane-cmd");
    const std::string dir = temp.text();
    ::setenv("ORVANE_TEST_STARTED", (dir + "/started").c_str(), 1);
    ::setenv("ORVANE_TEST_RELEASE", (dir + "/release").c_str(), 1);
    const std::string payload =
        Json{{"binaryPath", std::string(ORVANE_FIXTURE_DIR) + "/help/wait_for_release.sh"}}.dump();
    // Run on its own thread, so the blocked help call does not hold up the calls below.
    auto help = std::async(std::launch::async,
                           [&] { return orvane::test::dispatch_call(c.dispatcher, "extract_help", payload); });

    // Wait until the program runs (it writes its first file), with a generous limit.
    ASSERT_TRUE(orvane::test::eventually([&] { return fs::exists(dir + "/started"); }));

    // While the help run waits, every other command answers at once, another extract_help among
    // them.
    const auto running = orvane::test::dispatch_call(c.dispatcher, "is_running", "{}");
    EXPECT_TRUE(running.ok);
    EXPECT_EQ(running.text, "false");
    const auto info = orvane::test::dispatch_call(c.dispatcher, "get_system_info", "{}");
    EXPECT_TRUE(info.ok);
    const auto other_help = orvane::test::dispatch_call(c.dispatcher, "extract_help",
                                                        R"({"binaryPath":"/nonexistent-orvane/x"})");
    // A missing binary is reported in the answer, with the system's error text, rather than as a
    // failed call.
    EXPECT_EQ(other_help.text, R"j({"error":"No such file or directory (os error 2)","success":false})j");
    // The help run cannot have answered: its program waits for the release file.
    EXPECT_EQ(help.wait_for(0s), std::future_status::timeout);

    // Writing the release file lets the script end, so help.get() returns its output.
    std::ofstream(dir + "/release") << "";
    const auto answer = help.get();
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, R"({"output":"released --help\n","success":true})");
}

}  // namespace

#endif  // _WIN32
