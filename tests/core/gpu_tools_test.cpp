// nvidia-smi through a stand-in program first on PATH, and the graphics cards of a fake
// device tree.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "core/dispatcher.hpp"
#include "core/gpu_query.hpp"
#include "core/server_process.hpp"
#include "dispatch_call.hpp"
#include "probe.hpp"
#include "recording_sink.hpp"
#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane::core;
using namespace std::chrono_literals;

// Missing parent folders are created first so that paths can be written in any order, and binary
// mode keeps line ends exactly as given.
void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Serializes the whole list so that answers, including null figures and number formatting, compare
// as a single string.
std::string gpus_json(const std::vector<GpuInfo>& gpus) {
    Json list = Json::array();
    for (const auto& gpu : gpus) list.push_back(to_json(gpu));
    return list.dump();
}

// A temporary folder holding a stand-in "nvidia-smi", put first on PATH for the test.
class StandIn : public ::testing::Test {
protected:
    // PATH is narrowed to the temporary bin folder plus the system folders, so the script named
    // nvidia-smi there is found before any other; the old value is put back in TearDown.
    void SetUp() override {
        dir_ = temp_.text();
        const char* path = std::getenv("PATH");
        saved_path_ = path ? path : "";
        ::setenv("PATH", (dir_ + "/bin:/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }
    // The stand-in prints `output` exactly, records its arguments and exits with `code`.
    void stand_in(const std::string& output, int code, const std::string& extra = "") {
        write(dir_ + "/out.txt", output);
        const std::string script = dir_ + "/bin/nvidia-smi";
        // The script writes one argument per line to args.txt, runs the extra lines, then prints
        // out.txt, so a test can check both what was passed and how the output is read.
        write(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + dir_ + "/args.txt'\n" + extra + "cat '" +
                          dir_ + "/out.txt'\nexit " + std::to_string(code) + "\n");
        ::chmod(script.c_str(), 0755);
    }
    orvane::test::TempFolder temp_{"orvane-gpu"};
    std::string dir_;
    std::string saved_path_;
};

// All four figures are null, as for a line whose numbers cannot be read.
const char* const kNoFigures = R"("vramGB":null,"usedVramGB":null,"freeVramGB":null,"gpuUtilPercent":null)";

TEST_F(StandIn, NvidiaLinesGiveOneEntryEach) {
    struct Case {
        std::string output;
        std::string gpus;
    };
    // Figures arrive in MiB and come out in GiB with one decimal: 512 gives 0.5, 256 gives 0.25
    // shown as 0.3, and 1e3 gives 0.98 shown as 1.0. A total of 0 gives null while a used value of
    // 0 gives 0.0, and unreadable or overflowing numbers give null. A utilization that is
    // negative, fractional or empty is null. Extra fields are ignored, and lines without a comma
    // give no entry.
    const Case cases[] = {
        {"GPU A, 512, 256, 256, 7\n",
         R"([{"name":"GPU A","vramGB":0.5,"usedVramGB":0.3,"freeVramGB":0.3,"gpuUtilPercent":7}])"},
        {"Z, 0, 0, 0, 0\n", R"([{"name":"Z","vramGB":null,"usedVramGB":0.0,"freeVramGB":0.0,"gpuUtilPercent":0}])"},
        {"One, 512", R"([{"name":"One","vramGB":0.5,"usedVramGB":null,"freeVramGB":null,"gpuUtilPercent":null}])"},
        {"N, [N/A], abc, -, x\n", std::string(R"([{"name":"N",)") + kNoFigures + "}]"},
        {"  Spaced Name \t, 24576, 1024, 23552, +7\r\n",
         R"([{"name":"Spaced Name","vramGB":24.0,"usedVramGB":1.0,"freeVramGB":23.0,"gpuUtilPercent":7}])"},
        {"U1, 1024, -1024, 1e3, -1\nU2, 1024, , , 7.5\nU3, 1024, 0, 0,\n",
         R"([{"name":"U1","vramGB":1.0,"usedVramGB":-1.0,"freeVramGB":1.0,"gpuUtilPercent":null},)"
         R"({"name":"U2","vramGB":1.0,"usedVramGB":null,"freeVramGB":null,"gpuUtilPercent":null},)"
         R"({"name":"U3","vramGB":1.0,"usedVramGB":0.0,"freeVramGB":0.0,"gpuUtilPercent":null}])"},
        {"First, 8192, 0, 8192, 0, extra, fields\nSecond, 1e999, 1e999, 1, 100\n",
         R"([{"name":"First","vramGB":8.0,"usedVramGB":0.0,"freeVramGB":8.0,"gpuUtilPercent":0},)"
         R"({"name":"Second","vramGB":null,"usedVramGB":null,"freeVramGB":0.0,"gpuUtilPercent":100}])"},
        {"no commas here\n\n\r\nnone\n", "[]"},
        {"", "[]"},
        {"Bad \xff name, 1024\n", R"([{"name":"Bad )"
                                  "\xEF\xBF\xBD"
                                  R"( name","vramGB":1.0,"usedVramGB":null,"freeVramGB":null,"gpuUtilPercent":null}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        stand_in(c.output, 0);
        EXPECT_EQ(gpus_json(query_nvidia_gpus(60s)), c.gpus);
    }
    // args.txt holds only the last run's arguments: exactly the two NVIDIA_SMI_ARGS, with no third
    // line.
    std::ifstream args(dir_ + "/args.txt");
    std::string a1, a2, more;
    std::getline(args, a1);
    std::getline(args, a2);
    EXPECT_EQ(a1, NVIDIA_SMI_ARGS[0]);
    EXPECT_EQ(a2, NVIDIA_SMI_ARGS[1]);
    EXPECT_FALSE(std::getline(args, more));
}

TEST_F(StandIn, FailedOrHungNvidiaGivesNothing) {
    // A nonzero exit, a run past the bound and a missing program all give an empty list rather
    // than an error.
    stand_in("GPU A, 512, 256, 256, 7\n", 1);
    EXPECT_EQ(gpus_json(query_nvidia_gpus(60s)), "[]");
    stand_in("GPU A, 512, 256, 256, 7\n", 0, "sleep 600\n");
    EXPECT_EQ(gpus_json(query_nvidia_gpus(1s)), "[]");  // ended at the bound
    fs::remove(dir_ + "/bin/nvidia-smi");
    EXPECT_EQ(gpus_json(query_nvidia_gpus(60s)), "[]");
}

TEST_F(StandIn, SystemFiguresAreReadOnceAtATime) {
    // The page asks every 2.5 s without waiting for the answer before: however the calls
    // overlap, no second reading (and no second nvidia-smi) starts while one is under way,
    // and every call answers. The stand-in holds each run until the release file exists
    // and notes a run that found another one under way.
    stand_in("GPU A, 512, 256, 256, 7\n", 0,
             "mkdir '" + dir_ + "/running' 2>/dev/null || echo overlap >> '" + dir_ + "/overlaps'\n" +
                 "while [ ! -e '" + dir_ + "/release' ]; do sleep 0.02; done\nrmdir '" + dir_ + "/running'\n");
    orvane::test::RecordingSink sink;
    ServerProcessState state;
    const Dispatcher dispatcher(sink, state);
    std::vector<std::future<CallOutcome>> calls;
    calls.push_back(std::async(std::launch::async,
                               [&] { return orvane::test::dispatch_call(dispatcher, "get_system_info", "{}"); }));
    // The first call must be under way, holding the running folder, before the other five start,
    // so that all of them overlap with it.
    ASSERT_TRUE(orvane::test::eventually([&] { return fs::exists(dir_ + "/running"); }));
    for (int i = 0; i < 5; ++i)
        calls.push_back(std::async(std::launch::async,
                                   [&] { return orvane::test::dispatch_call(dispatcher, "get_system_info", "{}"); }));
    // The release file lets the held run finish; every call, including those that arrived while it
    // ran, must then answer with the card.
    write(dir_ + "/release", "");
    for (auto& call : calls) {
        ASSERT_EQ(call.wait_for(120s), std::future_status::ready);
        const CallOutcome answer = call.get();
        ASSERT_TRUE(answer.ok) << answer.text;
        EXPECT_EQ(Json::parse(answer.text)["gpus"][0]["name"], "GPU A");
    }
    // No run ever found another one under way.
    EXPECT_FALSE(fs::exists(dir_ + "/overlaps"));
}

// A device tree with three cards (one of them excluded by name), a connector entry and a
// PCI ids database.
DrmSources fake_drm(const std::string& root) {
    write(root + "/drm/card0/device/vendor", "0x10de\n");
    write(root + "/drm/card0/device/device", "0x2204\n");
    // 25769803776 bytes is 24 GiB, which becomes the first card's vramGB of 24.0.
    write(root + "/drm/card0/device/mem_info_vram_total", "25769803776\n");
    // A connector entry; its name goes on past the card number, and it must not be listed as a
    // card.
    write(root + "/drm/card0-DP-1/device/vendor", "0x10de\n");
    // Its vendor is in the database but its device is not, so its name falls back to the PCI
    // vendor:device pair.
    write(root + "/drm/card10/device/vendor", "0x1af4\n");
    write(root + "/drm/card10/device/device", "0x1050\n");
    write(root + "/drm/card2/device/vendor", "0x1234\n");
    write(root + "/drm/card2/device/device", "0x1111\n");
    // A render node, which must not be listed either.
    write(root + "/drm/renderD128/device/vendor", "0x10de\n");
    write(root + "/pci.ids",
          "# PCI ids\n"
          "10de  NVIDIA Corporation\n"
          "\t1e07  TU102 [GeForce RTX 2080 Ti Rev. A]\n"
          "\t2204  GA102 [GeForce RTX 3090]\n"
          "\t\t10de 1454  GA102 [GeForce RTX 3090 Founders Edition]\n"
          "1234  Technical Corp.\n"
          "\t1111  Virtual Display Adapter\n"
          "1af4  Red Hat, Inc.\n");
    DrmSources sources;
    sources.drm_root = root + "/drm";
    // The first database file does not exist, so the names come from the second.
    sources.pci_ids_files = {root + "/missing.ids", root + "/pci.ids"};
    return sources;
}

TEST_F(StandIn, CardsOfTheDeviceTreeComeOnlyWhenNvidiaGivesNone) {
    GpuSources sources;
    sources.limit = 20s;
    sources.drm = fake_drm(dir_);
    const std::string cards =
        R"([{"name":"NVIDIA Corporation GA102 [GeForce RTX 3090]","vramGB":24.0,"usedVramGB":null,"freeVramGB":null,"gpuUtilPercent":null},)"
        R"({"name":"PCI 1af4:1050",)" +
        std::string(kNoFigures) + "}]";
    // card0 gets its name from the vendor and device lines of the database, card10 gets the PCI
    // fallback, and card2 does not appear.
    EXPECT_EQ(gpus_json(read_drm_gpus(sources.drm)), cards);

    // nvidia-smi output with no usable line, or a run that exits with 1, falls back to the device
    // tree; a good line replaces the tree's cards entirely.
    stand_in("no commas\n", 0);
    EXPECT_EQ(gpus_json(query_gpus(sources)), cards);
    stand_in("GPU A, 512, 256, 256, 7\n", 1);
    EXPECT_EQ(gpus_json(query_gpus(sources)), cards);
    stand_in("GPU A, 512, 256, 256, 7\n", 0);
    EXPECT_EQ(gpus_json(query_gpus(sources)),
              R"([{"name":"GPU A","vramGB":0.5,"usedVramGB":0.3,"freeVramGB":0.3,"gpuUtilPercent":7}])");

    DrmSources none;
    // A device tree that does not exist yields an empty list.
    none.drm_root = dir_ + "/no-such-tree";
    EXPECT_EQ(gpus_json(read_drm_gpus(none)), "[]");
}

}  // namespace

#endif  // _WIN32
