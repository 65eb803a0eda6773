/*
 * Runs build_app_context on a dedicated QThread with an 8 MiB stack and blocks the caller until
 * that thread ends. It then maps what happened to one of three statuses: not started, failed, or
 * built.
 */
#include "shell/context_thread.hpp"

#include <QThread>

#include <atomic>
#include <memory>

namespace orvane::shell {

namespace {

class ContextThread : public QThread {
public:
    explicit ContextThread(PageAssets assets) : assets_(std::move(assets)) {}

    // Set by the worker and read by the starting thread after wait().
    std::atomic<bool> ran{false};
    bool failed = false;
    std::optional<AppContext> context;

protected:
    void run() override {
        ran = true;
        try {
            context = build_app_context(std::move(assets_));
        } catch (...) {
            failed = true;
        }
    }

private:
    PageAssets assets_;
};

}  // namespace

ContextThreadResult build_context_on_thread(PageAssets assets) {
    ContextThreadResult result;
    auto thread = std::make_unique<ContextThread>(std::move(assets));
    thread->setStackSize(CONTEXT_THREAD_STACK_SIZE);
    thread->start();
    thread->wait();
    // A thread that could not be created never ran its body: start() only warns.
    if (!thread->ran) {
        result.status = ContextThreadResult::Status::ThreadFailed;
        return result;
    }
    // Either flag means no usable context was produced.
    if (thread->failed || !thread->context) {
        result.status = ContextThreadResult::Status::Panicked;
        return result;
    }
    result.status = ContextThreadResult::Status::Built;
    result.context = std::move(thread->context);
    return result;
}

}  // namespace orvane::shell
