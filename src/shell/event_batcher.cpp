#include "shell/event_batcher.hpp"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>

#include "core/messages.hpp"

namespace orvane::shell {

namespace {

// An output line waits in the queue in a short form: a mark for its stream, then the
// JSON text of the line. Every other event waits as its `[name,payload]` text.
constexpr char kStdoutMark = 'o';
constexpr char kStderrMark = 'e';

// The stream mark of an output line, `{"type":"stdout" or "stderr","text":a string}`;
// none for any other event.
char line_mark(std::string_view name, const core::Json& payload) {
    if (name != core::EVENT_LOG || !payload.is_object() || payload.size() != 2) return 0;
    const auto type = payload.find("type");
    const auto text = payload.find("text");
    if (type == payload.end() || text == payload.end() || !type->is_string() || !text->is_string()) return 0;
    const auto& stream = type->get_ref<const std::string&>();
    if (stream == core::LOG_STDOUT) return kStdoutMark;
    if (stream == core::LOG_STDERR) return kStderrMark;
    return 0;
}

bool is_line(const std::string& entry) {
    return !entry.empty() && (entry[0] == kStdoutMark || entry[0] == kStderrMark);
}

}  // namespace

std::string event_text(std::string_view name, const core::Json& payload) {
    std::string text = "[";
    text += core::json_text_lossy(core::Json(std::string(name)));
    text += ',';
    text += core::json_text_lossy(payload);
    text += ']';
    return text;
}

std::string queued_text(std::string_view name, const core::Json& payload) {
    const char mark = line_mark(name, payload);
    if (mark == 0) return event_text(name, payload);
    std::string text(1, mark);
    text += core::json_text_lossy(payload["text"]);
    return text;
}

QString batch_text(const std::vector<std::string>& entries) {
    std::size_t size = 2 + entries.size();
    for (const std::string& entry : entries) size += entry.size();
    std::string joined;
    joined.reserve(size + 64);
    joined += '[';
    char run = 0;  // the stream of the run of lines being written, if one is
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        const bool line = is_line(entry);
        if (line && entry[0] == run) {
            joined += ',';
            joined.append(entry, 1);
            continue;
        }
        if (run != 0) joined += "]]";
        run = 0;
        if (i) joined += ',';
        if (!line) {
            joined += entry;
            continue;
        }
        run = entry[0];
        joined += "[\"";
        joined += core::EVENT_LOG;
        joined += "\",\"";
        joined += run == kStdoutMark ? core::LOG_STDOUT : core::LOG_STDERR;
        joined += "\",[";
        joined.append(entry, 1);
    }
    if (run != 0) joined += "]]";
    joined += ']';
    return QString::fromUtf8(joined.data(), static_cast<qsizetype>(joined.size()));
}

EventBatcher::EventBatcher(QObject* parent, int handled_timeout_ms) : QObject(parent) {
    handled_timeout_.setSingleShot(true);
    handled_timeout_.setInterval(handled_timeout_ms);
    connect(&handled_timeout_, &QTimer::timeout, this, &EventBatcher::handled_timed_out);
}

bool EventBatcher::emit(std::string_view name, const core::Json& payload) {
    if (!listeners_.has_listener(name)) return true;  // nobody would receive it
    std::string text = queued_text(name, payload);
    const std::size_t bytes = text.size();
    // The window's thread drains the queue: it must never wait for room itself.
    const bool wait = QThread::currentThread() != thread();
    if (queue_.push(std::move(text), bytes, wait)) {
        QMetaObject::invokeMethod(
            this, [this] { schedule_flush(false); }, Qt::QueuedConnection);
    }
    return true;
}

void EventBatcher::schedule_flush(bool backlog) {
    // One flush waits at a time, so the distance between batches holds however many
    // reasons there are to send the next.
    if (flush_scheduled_) return;
    // The first event of a quiet spell waits a moment for the ones right behind it, so a
    // burst of output travels in a few large batches instead of many tiny ones; during a
    // flood the batches keep a frame's distance from each other. Events already waiting
    // behind a batch have their company: they only keep the distance.
    int wait = backlog ? 0 : kCoalesceMs;
    if (since_flush_.isValid()) {
        const qint64 since = since_flush_.elapsed();
        if (since < kFloodIntervalMs) wait = std::max<int>(wait, static_cast<int>(kFloodIntervalMs - since));
    }
    flush_scheduled_ = true;
    QTimer::singleShot(wait, Qt::PreciseTimer, this, [this] {
        flush_scheduled_ = false;
        flush();
    });
}

void EventBatcher::send(core::BoundedEventQueue<std::string>::Batch batch) {
    if (batch.entries.empty()) return;
    ++in_flight_;
    handled_timeout_.start();
    Q_EMIT batchReady(batch_text(batch.entries));
}

void EventBatcher::handled() {
    if (in_flight_ == 0) return;
    --in_flight_;
    if (in_flight_ == 0) handled_timeout_.stop();
    // A flush that found the page busy left the rest queued.
    if (queue_.size() > 0) schedule_flush(true);
}

void EventBatcher::handled_timed_out() {
    in_flight_ = 0;
    if (queue_.size() > 0) schedule_flush(true);
}

void EventBatcher::flush() {
    // The page is still busy with the batches it has: handled() schedules the next.
    if (in_flight_ >= kBatchesInFlight) return;
    auto batch = queue_.take();
    since_flush_.start();
    const bool more = batch.more;
    send(std::move(batch));
    if (more) schedule_flush(true);
}

void EventBatcher::flush_all() {
    // One batch only: senders waiting for room refill the queue at once, and the answer
    // must not wait for them.
    auto batch = queue_.take();
    const bool more = batch.more;
    send(std::move(batch));
    if (more) schedule_flush(true);
}

}  // namespace orvane::shell
