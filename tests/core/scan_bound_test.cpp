// The scan's time bound: a folder that does not answer (a hung mount) stops the scan at the
// bound with what it found, later scans pass that folder by until it answers again.

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "core/scan_bound.hpp"
#include "probe.hpp"
#include "temp_folder.hpp"

namespace orvane::core {
namespace {

using namespace std::chrono_literals;

// The real file system, except that listing one folder waits until the test lets it go.
class HangingFs final : public ScanFileSystem {
public:
    explicit HangingFs(std::string hung) : hung_(std::move(hung)) {}
    platform::DirListing list(const std::string& path, const platform::WantsDetails& wants) override {
        std::unique_lock lock(mutex_);
        ++listed_[path];
        if (path == hung_) answered_.wait(lock, [&] { return released_; });
        lock.unlock();
        return ScanFileSystem::list(path, wants);
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        answered_.notify_all();
    }
    int listed(const std::string& path) {
        std::lock_guard lock(mutex_);
        return listed_[path];
    }

private:
    std::string hung_;
    std::mutex mutex_;
    std::condition_variable answered_;
    bool released_ = false;
    std::map<std::string, int> listed_;
};

std::vector<std::string> model_names(const ScanResult& result) {
    std::vector<std::string> names;
    for (const auto& model : result.models) names.push_back(model.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ScanBound, AFolderThatDoesNotAnswerStopsTheScanAndLaterScansPassItByUntilItAnswers) {
    const test::TempFolder tree("orvane-scan-bound");
    tree.file("good/model-a.gguf");
    tree.file("hung/model-b.gguf");
    const std::string good = tree.text("good");
    const std::string hung = tree.text("hung");
    HangingFs fs(hung);
    ScanTable table = native_scan_table();
    table.fixed_search_dirs.clear();
    ScanContext context;
    context.table = &table;
    context.rules = native_path_rules();
    context.fs = &fs;

    // The roots are walked in order: the good one is done when the hung one is reached.
    const ScanResult first = run_bounded_scan({good, hung}, context, 300ms);
    EXPECT_EQ(model_names(first), std::vector<std::string>{"model-a.gguf"});
    EXPECT_EQ(first.notice,
              "The scan stopped after 0.3 s: " + hung + " did not answer. The lists hold what was found until then.");
    EXPECT_EQ(to_json(first)["notice"], *first.notice);

    // It still does not answer: the next scan leaves it out at once (waiting for it would
    // run into this scan's bound and say so).
    const ScanResult second = run_bounded_scan({good, hung}, context, 120s);
    EXPECT_EQ(model_names(second), std::vector<std::string>{"model-a.gguf"});
    EXPECT_EQ(second.notice, "Not scanned: " + hung + " (it has not answered since an earlier scan).");
    EXPECT_EQ(fs.listed(hung), 1);

    // It answers at last: the scan given up on ends there, and the next one enters it.
    fs.release();
    ScanResult later;
    EXPECT_TRUE(test::eventually([&] {
        later = run_bounded_scan({good, hung}, context, 120s);
        return !later.notice;
    }));
    EXPECT_EQ(model_names(later), (std::vector<std::string>{"model-a.gguf", "model-b.gguf"}));
    // A scan that finishes says nothing more than its lists.
    EXPECT_FALSE(to_json(later).contains("notice"));
}

}  // namespace
}  // namespace orvane::core
