#include "shell/event_batcher.hpp"

#include <QMetaObject>
#include <QTimer>

namespace orvane::shell {

EventBatcher::EventBatcher(QObject* parent) : QObject(parent) {}

bool EventBatcher::emit(std::string_view name, const core::Json& payload) {
    if (queue_.push(name, payload)) {
        // The first event of a quiet spell waits a moment for the ones right behind it,
        // so a burst of output travels in a few large batches instead of many tiny ones.
        QMetaObject::invokeMethod(
            this, [this] { QTimer::singleShot(kCoalesceMs, Qt::PreciseTimer, this, &EventBatcher::flush); },
            Qt::QueuedConnection);
    }
    return true;
}

void EventBatcher::flush() {
    core::EventQueue::Batch batch = queue_.take_batch(kMaxBatchEvents, kMaxBatchBytes);
    if (batch.more) {
        QMetaObject::invokeMethod(this, &EventBatcher::flush, Qt::QueuedConnection);
    }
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
