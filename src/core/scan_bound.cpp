#include "core/scan_bound.hpp"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "core/utf8.hpp"
#include "platform/start_errors.hpp"
#include "platform/threads.hpp"

namespace orvane::core {

namespace {

// One scan under way: its lists (guarded by `mutex`, which the walk holds while it adds a
// hit) and where it is.
struct ScanJob {
    std::mutex mutex;
    std::condition_variable finished;
    ScanResult result;
    bool done = false;
    bool given_up = false;
    std::optional<std::string> inside;  // the folder or file of the call under way
    std::set<std::string> passed_by;    // unanswered folders this scan left out
};

// The folders where a scan that was given up on still waits, by scan.
struct Unanswered {
    std::mutex mutex;
    std::map<const ScanJob*, std::string> folders;
};
Unanswered& unanswered() {
    static Unanswered* instance = new Unanswered;  // never destroyed: scans may outlive everything
    return *instance;
}

// The scans' threads. Nothing waits for them: one given up on ends when its folder answers.
const std::shared_ptr<platform::CountedThreads>& scan_threads() {
    static const auto* threads = new std::shared_ptr<platform::CountedThreads>(
        std::make_shared<platform::CountedThreads>());
    return *threads;
}

bool at_or_below(std::string_view path, std::string_view folder) {
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
    if (path.size() == folder.size()) return true;
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    return separator(path[folder.size()]) || (!folder.empty() && separator(folder.back()));
}

// The unanswered folder that holds `path`, if any.
std::optional<std::string> unanswered_folder_of(const std::string& path) {
    Unanswered& all = unanswered();
    std::lock_guard lock(all.mutex);
    for (const auto& [job, folder] : all.folders)
        if (at_or_below(path, folder)) return folder;
    return std::nullopt;
}

// The file system of one bounded scan: every call says where the scan is; once the scan
// is given up on, no further call reaches the file system; an unanswered folder is passed by.
class GuardedFileSystem final : public ScanFileSystem {
public:
    GuardedFileSystem(ScanFileSystem& inner, std::shared_ptr<ScanJob> job) : inner_(inner), job_(std::move(job)) {}

    platform::DirListing list(const std::string& path, const platform::WantsDetails& wants) override {
        return guarded(path, platform::DirListing{}, [&] { return inner_.list(path, wants); });
    }
    bool is_folder(const std::string& path) override {
        return guarded(path, false, [&] { return inner_.is_folder(path); });
    }
    bool is_executable(const std::string& path) override {
        return guarded(path, false, [&] { return inner_.is_executable(path); });
    }

private:
    template <class Answer, class Call>
    Answer guarded(const std::string& path, Answer nothing, const Call& call) {
        if (const auto folder = unanswered_folder_of(path)) {
            std::lock_guard lock(job_->mutex);
            job_->passed_by.insert(*folder);
            return nothing;
        }
        {
            std::lock_guard lock(job_->mutex);
            if (job_->given_up) return nothing;
            job_->inside = path;
        }
        Answer answer = call();
        bool given_up = false;
        {
            std::lock_guard lock(job_->mutex);
            job_->inside.reset();
            given_up = job_->given_up;
        }
        if (!given_up) return answer;
        // The folder answered after all: later scans may enter it again.
        Unanswered& all = unanswered();
        std::lock_guard lock(all.mutex);
        all.folders.erase(job_.get());
        return nothing;
    }

    ScanFileSystem& inner_;
    std::shared_ptr<ScanJob> job_;
};

std::string stopped_notice(std::chrono::milliseconds limit, const std::optional<std::string>& inside) {
    std::string text(MSG_SCAN_STOPPED_HEAD);
    text += platform::seconds_text(limit);
    if (inside) {
        text += MSG_SCAN_STOPPED_FOLDER;
        text += decode_utf8_lossy(*inside);
        text += MSG_SCAN_STOPPED_NO_ANSWER;
    } else {
        text += " s";
    }
    text += MSG_SCAN_STOPPED_TAIL;
    return text;
}

std::string passed_by_notice(const std::set<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders) {
        if (!text.empty()) text += ' ';
        text += MSG_SCAN_PASSED_BY_HEAD;
        text += decode_utf8_lossy(folder);
        text += MSG_SCAN_PASSED_BY_TAIL;
    }
    return text;
}

}  // namespace

ScanResult run_bounded_scan(const std::vector<std::string>& custom_search_dirs, const ScanContext& context,
                            std::chrono::milliseconds limit) {
    auto job = std::make_shared<ScanJob>();
    auto guard = std::make_shared<GuardedFileSystem>(*context.fs, job);
    ScanContext guarded = context;
    guarded.fs = guard.get();
    guarded.results_lock = &job->mutex;

    std::string thread_error;
    const bool threaded = platform::start_counted(
        scan_threads(),
        [job, guard, guarded, dirs = custom_search_dirs] {
            collect_assets(dirs, guarded, job->result);
            std::lock_guard lock(job->mutex);
            job->done = true;
            job->finished.notify_all();
        },
        thread_error);

    ScanResult result;
    std::unique_lock lock(job->mutex);
    if (!threaded) {
        lock.unlock();
        collect_assets(custom_search_dirs, guarded, job->result);
        lock.lock();
        job->done = true;
    }
    if (job->finished.wait_for(lock, limit, [&] { return job->done; })) {
        result = std::move(job->result);
    } else {
        job->given_up = true;
        result = job->result;
        result.notice = stopped_notice(limit, job->inside);
        if (job->inside) {
            std::lock_guard hold(unanswered().mutex);
            unanswered().folders[job.get()] = *job->inside;
        }
    }
    if (!job->passed_by.empty()) {
        const std::string passed = passed_by_notice(job->passed_by);
        result.notice = result.notice ? *result.notice + " " + passed : passed;
    }
    lock.unlock();
    finish_scan_result(result);
    return result;
}

}  // namespace orvane::core
