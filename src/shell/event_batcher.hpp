#pragma once
// The core's event sink: events from any thread wait in a bounded queue and go to the
// page in batches, at most one batch per frame during a flood.
//
// Each event is made ready for the page on the thread that sends it (a JSON value the
// web channel carries as it is), so the batch is built by moving values, and the page
// reads it with the one parse of the channel's own message.

#include <QElapsedTimer>
#include <QJsonArray>
#include <QObject>
#include <QThread>

#include "core/event_queue.hpp"
#include "core/event_sink.hpp"

namespace orvane::shell {

class EventBatcher : public QObject, public core::EventSink {
    Q_OBJECT
public:
    // How long the first event of a quiet spell waits for company.
    static constexpr int kCoalesceMs = 4;
    // While events keep coming, batches leave at most this often, so the window's thread
    // (which also draws the page) is never kept busy by a flood of output.
    static constexpr int kFloodIntervalMs = 16;

    explicit EventBatcher(QObject* parent = nullptr);

    // Waits while the queue is full, except on the window's own thread (which drains it).
    bool emit(std::string_view name, const core::Json& payload) override;

    core::EventListeners& listeners() { return listeners_; }

    // Sends everything queued so far, in one batch: the queue's bound is one batch, so an
    // answer never waits behind more. A command's answer calls it first, so the page sees
    // the events a command sent before its answer.
    void flush_all();

    // The end of the program: nothing is sent any more, and senders waiting for room go on.
    void close() { queue_.close(); }

Q_SIGNALS:
    // A list of [name, payload] pairs, in the order sent.
    void batchReady(const QJsonArray& batch);

private:
    void flush();
    void schedule_flush();
    void send(core::BoundedEventQueue<QJsonArray>::Batch batch);
    core::EventListeners listeners_;
    core::BoundedEventQueue<QJsonArray> queue_;
    QElapsedTimer since_flush_;
};

// A core JSON value as the web channel carries it, and about how many bytes it takes.
QJsonValue to_channel_value(const core::Json& value, std::size_t& bytes);

}  // namespace orvane::shell
