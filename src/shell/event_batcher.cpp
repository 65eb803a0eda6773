#include "shell/event_batcher.hpp"

#include <QJsonObject>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>

namespace orvane::shell {

QJsonValue to_channel_value(const core::Json& value, std::size_t& bytes) {
    using Type = core::Json::value_t;
    bytes += 8;
    switch (value.type()) {
    case Type::null:
    case Type::discarded: return QJsonValue(QJsonValue::Null);
    case Type::boolean: return QJsonValue(value.get<bool>());
    case Type::number_integer: return QJsonValue(static_cast<qint64>(value.get<std::int64_t>()));
    case Type::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(INT64_MAX)) return QJsonValue(static_cast<qint64>(number));
        return QJsonValue(static_cast<double>(number));
    }
    case Type::number_float: return QJsonValue(value.get<double>());
    case Type::string: {
        const auto& text = value.get_ref<const std::string&>();
        bytes += text.size();
        // Bytes that are not UTF-8 become U+FFFD.
        return QJsonValue(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    case Type::array: {
        QJsonArray array;
        for (const auto& element : value) array.append(to_channel_value(element, bytes));
        return array;
    }
    case Type::object: {
        QJsonObject object;
        for (auto it = value.begin(); it != value.end(); ++it) {
            bytes += it.key().size();
            object.insert(QString::fromUtf8(it.key().data(), static_cast<qsizetype>(it.key().size())),
                          to_channel_value(it.value(), bytes));
        }
        return object;
    }
    case Type::binary: return QJsonValue(QJsonValue::Null);
    }
    return QJsonValue(QJsonValue::Null);
}

EventBatcher::EventBatcher(QObject* parent) : QObject(parent) {}

bool EventBatcher::emit(std::string_view name, const core::Json& payload) {
    if (!listeners_.has_listener(name)) return true;  // nobody would receive it
    std::size_t bytes = name.size();
    QJsonArray pair;
    pair.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    pair.append(to_channel_value(payload, bytes));
    // The window's thread drains the queue: it must never wait for room itself.
    const bool wait = QThread::currentThread() != thread();
    if (queue_.push(std::move(pair), bytes, wait)) {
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

void EventBatcher::send(core::BoundedEventQueue<QJsonArray>::Batch batch) {
    if (batch.entries.empty()) return;
    QJsonArray list;
    for (QJsonArray& entry : batch.entries) list.append(std::move(entry));
    Q_EMIT batchReady(list);
}

void EventBatcher::flush() {
    auto batch = queue_.take();
    since_flush_.start();
    if (batch.more) schedule_flush();
    send(std::move(batch));
}

void EventBatcher::flush_all() {
    // One batch only: senders waiting for room refill the queue at once, and the answer
    // must not wait for them.
    auto batch = queue_.take();
    const bool more = batch.more;
    send(std::move(batch));
    if (more) schedule_flush();
}

}  // namespace orvane::shell
