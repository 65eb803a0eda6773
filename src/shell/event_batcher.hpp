#pragma once
// The core's event sink: events from any thread wait in a bounded queue and go to the
// page in batches, at most one batch per frame during a flood.
//
// Each event is written as JSON text on the thread that sends it, and a batch travels as
// one text, a JSON array, which the page parses once. (The web channel would turn a batch
// handed to it as a JSON array into variant lists and maps and back, element by element,
// and write it out again: for thousands of log lines that kept the window's thread, which
// also draws the page, busier than anything else.)
//
// The batch is a list of items in the order the events were sent. An item is either one
// event, `[name,payload]`, or a run of output lines of one stream, `["orvane:log",type,
// [text,...]]`, which stands for one "orvane:log" event `{"type":type,"text":text}` per
// text. In a flood nearly every event is a line: written as a run, a line costs its text
// and little more on the way, and the page parses no list and no object per line.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <string>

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
    // The page says when it has handled each batch, and no more than this many batches
    // are on their way or in its hands: a flood goes no faster than the page takes it in,
    // and batches never pile up in front of its drawing. (Two, so that the next batch
    // is already there when the page is done with one.)
    static constexpr int kBatchesInFlight = 2;
    // How long the batches in flight may go unanswered. A page that does not answer (one
    // being loaded again, or hung) only slows the events down to this pace.
    static constexpr int kHandledTimeoutMs = 1000;

    explicit EventBatcher(QObject* parent = nullptr, int handled_timeout_ms = kHandledTimeoutMs);

    // Waits while the queue is full, except on the window's own thread (which drains it).
    bool emit(std::string_view name, const core::Json& payload) override;

    core::EventListeners& listeners() { return listeners_; }

    // Sends everything queued so far, in one batch: the queue's bound is one batch, so an
    // answer never waits behind more. A command's answer calls it first, so the page sees
    // the events a command sent before its answer.
    void flush_all();

    // The end of the program: nothing is sent any more, and senders waiting for room go on.
    void close() { queue_.close(); }

    // The page has handled the oldest batch in flight: another may leave.
    void handled();

Q_SIGNALS:
    // A JSON array of events and runs of output lines, in the order sent (see above).
    void batchReady(const QString& batch);

private:
    void flush();
    // `backlog`: the events are already waiting behind a batch.
    void schedule_flush(bool backlog);
    void handled_timed_out();
    void send(core::BoundedEventQueue<std::string>::Batch batch);
    core::EventListeners listeners_;
    core::BoundedEventQueue<std::string> queue_;
    QElapsedTimer since_flush_;
    QTimer handled_timeout_;
    int in_flight_ = 0;
    bool flush_scheduled_ = false;
};

// The JSON text of one event, `[name,payload]`; bytes that are not UTF-8 become U+FFFD.
std::string event_text(std::string_view name, const core::Json& payload);

// How an event waits in the queue: an output line in its short form, any other event as
// its event_text.
std::string queued_text(std::string_view name, const core::Json& payload);

// The queued events joined into one batch text, consecutive lines of one stream as a run.
QString batch_text(const std::vector<std::string>& entries);

}  // namespace orvane::shell
