#pragma once
// The core's event sink: events from any thread are queued and sent to the page in
// batches, one batch per turn of the window's event loop.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "core/event_queue.hpp"
#include "core/event_sink.hpp"

namespace orvane::shell {

class EventBatcher : public QObject, public core::EventSink {
    Q_OBJECT
public:
    // A batch holds at most this many events and about this much JSON text; the rest
    // follows on the next turn, so the window keeps serving input between batches.
    static constexpr std::size_t kMaxBatchEvents = 5000;
    static constexpr std::size_t kMaxBatchBytes = 1 << 20;
    // How long the first event of a quiet spell waits for company.
    static constexpr int kCoalesceMs = 4;
    // While events keep coming, batches leave at most this often, so the window's thread
    // (which also draws the page) is never kept busy by a flood of output.
    static constexpr int kFloodIntervalMs = 16;

    explicit EventBatcher(QObject* parent = nullptr);

    bool emit(std::string_view name, const core::Json& payload) override;

    core::EventQueue& queue() { return queue_; }

    // Sends everything queued so far at once (on the window's thread). A command's answer
    // calls it first, so the page sees the events a command sent before its answer.
    void flush_all();

Q_SIGNALS:
    // A JSON array of [name, payload] pairs, in the order sent.
    void batchReady(const QString& batch_json);

private:
    void flush();
    void schedule_flush();
    core::EventQueue queue_;
    QElapsedTimer since_flush_;
};

}  // namespace orvane::shell
