#include "shell/event_batcher.hpp"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>

namespace orvane::shell {

EventBatcher::EventBatcher(QObject* parent) : QObject(parent) {}

bool EventBatcher::emit(std::string_view name, const core::Json& payload) {
    if (queue_.push(name, payload)) {
        QMetaObject::invokeMethod(this, &EventBatcher::schedule_flush, Qt::QueuedConnection);
    }
    return true;
}

void EventBatcher::schedule_flush() {
    // The first event of a quiet spell waits a moment for the ones right behind it, so a
    // burst of output travels in a few large batches instead of many tiny ones; during a
    // flood the batches keep a frame's distance from each other.
    int wait = kCoalesceMs;
    if (since_flush_.isValid()) {
        const qint64 since = since_flush_.elapsed();
        if (since < kFloodIntervalMs) wait = std::max<int>(wait, static_cast<int>(kFloodIntervalMs - since));
    }
    QTimer::singleShot(wait, Qt::PreciseTimer, this, &EventBatcher::flush);
}

void EventBatcher::flush() {
    core::EventQueue::Batch batch = queue_.take_batch(kMaxBatchEvents, kMaxBatchBytes);
    since_flush_.start();
    if (batch.more) schedule_flush();
    if (batch.count > 0) {
        Q_EMIT batchReady(QString::fromUtf8(batch.json.data(), static_cast<qsizetype>(batch.json.size())));
    }
}

void EventBatcher::flush_all() {
    for (;;) {
        core::EventQueue::Batch batch = queue_.take_batch(kMaxBatchEvents, kMaxBatchBytes);
        if (batch.count > 0) {
            Q_EMIT batchReady(QString::fromUtf8(batch.json.data(), static_cast<qsizetype>(batch.json.size())));
        }
        if (!batch.more) return;
    }
}

}  // namespace orvane::shell
