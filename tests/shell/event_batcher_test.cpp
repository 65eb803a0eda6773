// The core's events on their way to the page: in the order sent, the ones a command sent
// ahead of its answer, a flood in bounded batches, and the end of the program.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/event_queue.hpp"
#include "shell/event_batcher.hpp"

using namespace orvane;
using shell::EventBatcher;

namespace {

// Hang detector for a flood to arrive, not a measure of speed.
constexpr int kFloodWaitMs = 120000;

// The events of one batch as the page reads them: an item is one event, [name, payload],
// or a run of output lines, [name, type, [text, ...]], one event per text.
QJsonArray events_of(const QJsonArray& batch) {
    QJsonArray events;
    for (const QJsonValue& value : batch) {
        const QJsonArray item = value.toArray();
        if (item.size() != 3) {
            events.append(item);
            continue;
        }
        for (const QJsonValue& text : item[2].toArray()) {
            events.append(
                QJsonArray{item[0], QJsonObject{{QStringLiteral("type"), item[1]}, {QStringLiteral("text"), text}}});
        }
    }
    return events;
}

// Every batch the page would get, in order. Like the page, it says when it has handled
// each one, unless told not to.
struct Received {
    std::vector<QJsonArray> batches;
    QJsonArray events;  // all of them, one after the other
    bool says_handled = true;

    explicit Received(EventBatcher& batcher) {
        QObject::connect(&batcher, &EventBatcher::batchReady, [this, &batcher](const QString& text) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
            QVERIFY2(error.error == QJsonParseError::NoError && document.isArray(), qPrintable(text.left(200)));
            const QJsonArray batch = document.array();
            batches.push_back(batch);
            for (const QJsonValue& event : events_of(batch)) events.append(event);
            if (says_handled) batcher.handled();
        });
    }
};

// A sender thread that emits `total` log events numbered from 0, as fast as it may.
std::thread numbered_flood(EventBatcher& batcher, int total) {
    return std::thread([&batcher, total] {
        for (int n = 0; n < total; ++n) batcher.emit("orvane:log", core::Json{{"n", n}});
    });
}

QJsonArray page_event(const char* name, int n) {
    return QJsonArray{QString::fromLatin1(name), QJsonObject{{QStringLiteral("n"), n}}};
}

}  // namespace

class EventBatcherTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsTheOrderAndOnlyWhatIsListenedTo() {
        EventBatcher batcher;
        Received received(batcher);
        batcher.listeners().listen("orvane:log");
        const std::uint64_t status = batcher.listeners().listen("orvane:status");
        QJsonArray sent;
        for (int n = 0; n < 50; ++n) {
            const char* name = n % 3 == 0 ? "orvane:status" : "orvane:log";
            batcher.emit(name, core::Json{{"n", n}});
            batcher.emit("orvane:nobody", core::Json{{"n", n}});  // no listener: never sent
            sent.append(page_event(name, n));
        }
        QTRY_COMPARE_WITH_TIMEOUT(received.events.size(), sent.size(), kFloodWaitMs);
        QCOMPARE(received.events, sent);

        // Once its listener is gone, a name is no longer sent.
        batcher.listeners().unlisten("orvane:status", status);
        batcher.emit("orvane:status", core::Json{{"n", 50}});
        batcher.emit("orvane:log", core::Json{{"n", 51}});
        sent.append(page_event("orvane:log", 51));
        QTRY_COMPARE_WITH_TIMEOUT(received.events.size(), sent.size(), kFloodWaitMs);
        QCOMPARE(received.events, sent);
    }

    // A command's answer sends first whatever was queued before it, at once, in one batch.
    void aCommandsEventsLeaveBeforeItsAnswer() {
        EventBatcher batcher;
        Received received(batcher);
        batcher.listeners().listen("orvane:status");
        batcher.flush_all();
        QVERIFY(received.batches.empty());  // nothing queued, nothing sent

        // Sent from a worker, as a stop sends its "stopped" before it answers.
        std::thread worker([&batcher] {
            for (int n = 0; n < 3; ++n) batcher.emit("orvane:status", core::Json{{"n", n}});
        });
        worker.join();
        batcher.flush_all();
        QCOMPARE(received.batches.size(), std::size_t(1));
        QCOMPARE(received.batches[0], (QJsonArray{page_event("orvane:status", 0), page_event("orvane:status", 1),
                                                  page_event("orvane:status", 2)}));

        // The flush they had scheduled finds nothing left: no event comes twice.
        batcher.emit("orvane:status", core::Json{{"n", 3}});
        QTRY_COMPARE_WITH_TIMEOUT(received.events.size(), qsizetype(4), kFloodWaitMs);
        QCoreApplication::processEvents();
        QCOMPARE(received.events.size(), qsizetype(4));
        QCOMPARE(received.events.last().toArray(), page_event("orvane:status", 3));
    }

    // A sender faster than the page waits for room: everything arrives, in order, in
    // several batches none larger than the queue's bound.
    void aFloodArrivesWholeInBoundedBatches() {
        EventBatcher batcher;
        Received received(batcher);
        batcher.listeners().listen("orvane:log");
        constexpr int total = static_cast<int>(3 * core::EVENT_BATCH_MAX_EVENTS + 7);
        std::thread sender = numbered_flood(batcher, total);
        QTRY_COMPARE_WITH_TIMEOUT(received.events.size(), qsizetype(total), kFloodWaitMs);
        sender.join();
        QVERIFY(received.batches.size() > 1);
        for (const QJsonArray& batch : received.batches) {
            QVERIFY(!batch.isEmpty());
            QVERIFY(static_cast<std::size_t>(batch.size()) <= core::EVENT_BATCH_MAX_EVENTS);
        }
        for (int n = 0; n < total; ++n) {
            QCOMPARE(received.events[n].toArray(), page_event("orvane:log", n));
        }
    }

    // The byte bound holds as well: large lines travel a few at a time.
    void largeEventsArriveInBatchesWithinTheByteBound() {
        EventBatcher batcher;
        Received received(batcher);
        batcher.listeners().listen("orvane:log");
        constexpr std::size_t line = core::EVENT_BATCH_MAX_BYTES / 8;
        constexpr int total = 40;
        std::thread sender([&batcher] {
            for (int n = 0; n < total; ++n) {
                batcher.emit("orvane:log", core::Json{{"text", std::string(line, static_cast<char>('a' + n % 26))}});
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(received.events.size(), qsizetype(total), kFloodWaitMs);
        sender.join();
        QVERIFY(received.batches.size() > 1);
        for (const QJsonArray& batch : received.batches) {
            std::size_t bytes = 0;
            for (const QJsonValue& entry : batch) {
                bytes += static_cast<std::size_t>(
                    entry.toArray()[1].toObject()[QStringLiteral("text")].toString().size());
            }
            QVERIFY2(bytes <= core::EVENT_BATCH_MAX_BYTES, qPrintable(QString::number(bytes)));
        }
        for (int n = 0; n < total; ++n) {
            const QString text = received.events[n].toArray()[1].toObject()[QStringLiteral("text")].toString();
            QCOMPARE(text, QString(static_cast<qsizetype>(line), QLatin1Char(static_cast<char>('a' + n % 26))));
        }
    }

    // At the end nobody drains: a sender waiting for room goes on, and nothing more is sent.
    void closingReleasesWaitingSenders() {
        EventBatcher batcher;
        Received received(batcher);
        batcher.listeners().listen("orvane:log");
        // Two of these never fit in the queue together: the second waits for the first
        // to be taken, which the window's thread (not running its loop here) never does.
        const std::string line(core::EVENT_BATCH_MAX_BYTES / 2 + 1, 'x');
        const int total = 3;
        std::atomic<int> emitted{0};
        std::thread sender([&] {
            for (int n = 0; n < total; ++n) {
                batcher.emit("orvane:log", core::Json{{"text", line}});
                ++emitted;
            }
        });
        for (int waited = 0; emitted.load() < 1 && waited < kFloodWaitMs; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCOMPARE(emitted.load(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it reach the wait
        batcher.close();
        sender.join();  // a sender still waiting for room would hang here
        QCOMPARE(emitted.load(), total);
        QCoreApplication::processEvents();
        QVERIFY(received.events.size() <= 1);  // only the one queued before the end
    }

    // No more batches are in flight than the page has yet to handle; a page that never
    // says it has handled one still gets everything, at the slower pace of the wait's end.
    void batchesWaitForThePageToHandleThoseInFlight() {
        EventBatcher batcher(nullptr, kFloodWaitMs);
        Received received(batcher);
        received.says_handled = false;
        batcher.listeners().listen("orvane:log");
        constexpr auto in_flight = static_cast<std::size_t>(EventBatcher::kBatchesInFlight);
        constexpr int total = static_cast<int>((in_flight + 2) * core::EVENT_BATCH_MAX_EVENTS);
        std::thread sender = numbered_flood(batcher, total);
        QTRY_COMPARE_WITH_TIMEOUT(received.batches.size(), in_flight, kFloodWaitMs);
        QTest::qWait(100);
        QCOMPARE(received.batches.size(), in_flight);
        batcher.handled();  // one handled: one more may leave
        QTRY_COMPARE_WITH_TIMEOUT(received.batches.size(), in_flight + 1, kFloodWaitMs);
        QTest::qWait(100);
        QCOMPARE(received.batches.size(), in_flight + 1);
        received.says_handled = true;
        for (std::size_t k = 0; k < in_flight; ++k) batcher.handled();
        QTRY_COMPARE_WITH_TIMEOUT(received.events.size(), qsizetype(total), kFloodWaitMs);
        sender.join();
        for (int n = 0; n < total; ++n) QCOMPARE(received.events[n].toArray(), page_event("orvane:log", n));
    }

    void aPageThatNeverSaysHandledStillGetsEveryEvent() {
        EventBatcher batcher(nullptr, 10);
        Received received(batcher);
        received.says_handled = false;
        batcher.listeners().listen("orvane:log");
        constexpr int total = static_cast<int>(2 * core::EVENT_BATCH_MAX_EVENTS + 3);
        std::thread sender = numbered_flood(batcher, total);
        QTRY_COMPARE_WITH_TIMEOUT(received.events.size(), qsizetype(total), kFloodWaitMs);
        sender.join();
        QVERIFY(received.batches.size() > 1);
    }

    // Each event's text is the JSON of [name, payload], whatever the payload holds.
    void eventTexts_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("null") << "null";
        QTest::newRow("boolean") << "true";
        QTest::newRow("negative") << "-42";
        QTest::newRow("largest signed") << "9223372036854775807";
        QTest::newRow("beyond signed") << "18446744073709551615";
        QTest::newRow("fraction") << "1.5";
        QTest::newRow("text") << "\"\\u00e9\\n\\\"\"";
        QTest::newRow("nested") << "{\"a\":[1,{\"b\":null}],\"c\":\"x\"}";
    }

    void eventTexts() {
        QFETCH(QString, json);
        const core::Json payload = core::Json::parse(json.toStdString());
        const core::Json pair = core::Json::parse(shell::event_text("orvane:log", payload));
        QCOMPARE(QString::fromStdString(pair.dump()),
                 QString::fromStdString(core::Json::array({"orvane:log", payload}).dump()));
    }

    void textThatIsNotUtf8BecomesReplacementCharacters() {
        const std::string text = shell::event_text("orvane:log", core::Json(std::string("a\xff"
                                                                                        "b")));
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
        QCOMPARE(document.array().at(1).toString(), QStringLiteral("a\ufffdb"));
    }

    // Output lines travel as runs of one stream; every other event, a line of another
    // shape among them, as itself. Read back, the batch is every event in the order sent.
    void outputLinesTravelAsRunsOfOneStream() {
        const core::Json sent = core::Json::array({
            core::Json::array({"orvane:log", {{"type", "stdout"}, {"text", "one\n"}}}),
            core::Json::array({"orvane:log", {{"type", "stdout"}, {"text", "two \"quoted\" \u00e9\n"}}}),
            core::Json::array({"orvane:log", {{"type", "stderr"}, {"text", "warning\n"}}}),
            core::Json::array({"orvane:status", {{"state", "stopped"}}}),
            core::Json::array({"orvane:log", {{"type", "stderr"}, {"text", "after\n"}}}),
            core::Json::array({"orvane:log", {{"type", "other"}, {"text", "kept as it is\n"}}}),
            core::Json::array({"orvane:log", {{"type", "stdout"}, {"text", "x"}, {"more", 1}}}),
            core::Json::array({"orvane:log", {{"type", "stdout"}, {"text", "last\n"}}}),
        });
        std::vector<std::string> queued;
        for (const core::Json& event : sent)
            queued.push_back(shell::queued_text(event[0].get<std::string>(), event[1]));
        const QString text = shell::batch_text(queued);
        const QJsonArray batch = QJsonDocument::fromJson(text.toUtf8()).array();
        QCOMPARE(batch.size(), qsizetype(7));
        QCOMPARE(batch[0].toArray(),
                 (QJsonArray{QStringLiteral("orvane:log"), QStringLiteral("stdout"),
                             QJsonArray{QStringLiteral("one\n"), QStringLiteral("two \"quoted\" \u00e9\n")}}));
        QCOMPARE(events_of(batch), QJsonDocument::fromJson(QByteArray::fromStdString(sent.dump())).array());

        // A line that is not UTF-8 arrives with replacement characters, as any event does.
        const QString broken = shell::batch_text(
            {shell::queued_text("orvane:log", core::Json{{"type", "stdout"},
                                                         {"text", std::string("a\xff"
                                                                              "b")}})});
        QCOMPARE(events_of(QJsonDocument::fromJson(broken.toUtf8()).array())[0]
                     .toArray()[1]
                     .toObject()[QStringLiteral("text")]
                     .toString(),
                 QStringLiteral("a\ufffdb"));
    }

    // A batch's text is the JSON array of its events' texts, in order.
    void batchTextJoinsTheEventsInOrder() {
        QCOMPARE(shell::batch_text({}), QStringLiteral("[]"));
        const QString text = shell::batch_text(
            {shell::event_text("a", core::Json(1)), shell::event_text("b", core::Json("\u00e9"))});
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).array(),
                 (QJsonArray{QJsonArray{QStringLiteral("a"), 1},
                             QJsonArray{QStringLiteral("b"), QStringLiteral("\u00e9")}}));
    }
};

QTEST_MAIN(EventBatcherTest)
#include "event_batcher_test.moc"
