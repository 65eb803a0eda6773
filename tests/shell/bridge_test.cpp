// The page's one object: calls from any page but the program's own are refused, and
// every call gets exactly one reply, whether it is a command, a host operation that
// answers later, or refused.

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

#include "core/dispatcher.hpp"
#include "core/event_queue.hpp"
#include "core/messages.hpp"
#include "core/server_process.hpp"
#include "fakes.hpp"
#include "shell/bridge.hpp"
#include "shell/host_operations.hpp"

using namespace orvane;

namespace {

// An event sink that drops every event and reports success, so a Dispatcher can be built with no
// page behind it.
class NullSink : public core::EventSink {
public:
    bool emit(std::string_view, const core::Json&) override { return true; }
};

// How long a test waits for a command's reply before calling it lost: a hang detector.
constexpr int kReplyWaitMs = 60000;

// The ok flag and text of one reply signal from the bridge.
struct Reply {
    bool ok;
    QString text;
};

}  // namespace

class BridgeTest : public QObject {
    Q_OBJECT
private:
    NullSink sink_;
    core::ServerProcessState state_;
    // This is declared after sink_ and state_ because members are built in declaration order, and
    // the dispatcher takes both at construction.
    core::Dispatcher dispatcher_{sink_, state_};

    // Builds one bridge over fakes for a single test. It records each reply by id and keeps a log
    // of the order in which before-answer steps, events-handled calls and replies happen.
    struct Rig {
        core::EventListeners listeners;
        shell::test::FakeDialogs dialogs;
        shell::test::FakeOpener opener;
        shell::test::FakeSecrets secrets;
        // This is declared after the four members it takes by reference, so they exist when it is
        // built.
        shell::HostOperations operations{listeners, dialogs, opener, secrets};
        std::unique_ptr<shell::HostBridge> bridge;
        // A multimap keeps a second reply for the same id instead of overwriting it, so count(id)
        // exposes any duplicate.
        std::multimap<double, Reply> replies;
        QStringList log;

        Rig(const core::Dispatcher& dispatcher, const QString& address) {
            bridge = std::make_unique<shell::HostBridge>(dispatcher, operations);
            // A null address sets no page address at all (the "no page yet" row). An empty but
            // non-null string sets one that yields an empty URL (the "page gone" row).
            if (!address.isNull()) bridge->set_page_address([address] { return QUrl(address); });
            bridge->set_before_answer([this] { log << QStringLiteral("before answer"); });
            bridge->set_on_events_handled([this] { log << QStringLiteral("events handled"); });
            QObject::connect(bridge.get(), &shell::HostBridge::reply, [this](double id, bool ok, const QString& text) {
                replies.emplace(id, Reply{ok, text});
                log << QStringLiteral("reply %1").arg(id);
            });
        }
        // Waits for any running command tasks before the bridge and fakes are destroyed.
        ~Rig() {
            if (bridge) bridge->wait_for_tasks(kReplyWaitMs);
        }
        // Lets every reply posted so far arrive.
        void settle() {
            // Tasks must finish before their posted replies can be delivered. The event loop is
            // run twice so a reply posted during the first pass also arrives.
            QVERIFY(bridge->wait_for_tasks(kReplyWaitMs));
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
    };

private Q_SLOTS:
    void refusesCallsFromAnyOtherPage_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("no page yet") << QString();
        QTest::newRow("page gone") << QString(QLatin1String(""));
        QTest::newRow("a web page") << QStringLiteral("https://example.org/");
        QTest::newRow("another host") << QStringLiteral("orvane://evil/index.html");
        QTest::newRow("a port") << QStringLiteral("orvane://app:1/index.html");
        QTest::newRow("blank") << QStringLiteral("about:blank");
        QTest::newRow("a file") << QStringLiteral("file:///tmp/index.html");
    }

    // Every call from a foreign page is refused with the same ACL text, including unknown names,
    // host operations and an oversized payload. No dialog, message, listener or before-answer step
    // happens.
    void refusesCallsFromAnyOtherPage() {
        QFETCH(QString, address);
        Rig rig(dispatcher_, address);
        // One character over the payload limit.
        const QString huge(static_cast<qsizetype>(core::PAYLOAD_SIZE_LIMIT) + 1, QLatin1Char(' '));
        const std::pair<QString, QString> calls[] = {
            {QStringLiteral("is_running"), QStringLiteral("{}")},
            {QStringLiteral("no_such_command"), QStringLiteral("{}")},
            {QStringLiteral("plugin:event|listen"), QStringLiteral("{\"event\":\"orvane:log\"}")},
            {QStringLiteral("plugin:dialog|open"), QStringLiteral("{}")},
            {QStringLiteral("plugin:window|close"), QStringLiteral("{}")},
            {QStringLiteral("plugin:dialog|message"), huge},  // the origin is checked before the size
        };
        double id = 0;
        for (const auto& [name, payload] : calls) rig.bridge->invoke(++id, name, payload);
        rig.bridge->eventsHandled();  // only the program's page paces the events
        rig.settle();
        QVERIFY(!rig.log.contains(QStringLiteral("events handled")));
        // Each id from 1 to six has exactly one reply.
        QCOMPARE(rig.replies.size(), std::size(calls));
        id = 0;
        for (const auto& [name, payload] : calls) {
            QCOMPARE(rig.replies.count(++id), std::size_t(1));
            const Reply& reply = rig.replies.find(id)->second;
            QCOMPARE(reply.ok, false);
            QCOMPARE(reply.text, QStringLiteral("Command %1 not allowed by ACL").arg(name));
        }
        QVERIFY(rig.dialogs.requests.empty());
        QVERIFY(rig.dialogs.messages.empty());
        QVERIFY(!rig.listeners.has_listener("orvane:log"));
        QVERIFY(!rig.log.contains(QStringLiteral("before answer")));
    }

    void answersEveryCallExactlyOnce() {
        Rig rig(dispatcher_, QStringLiteral("orvane://app/index.html"));
        const QString huge(static_cast<qsizetype>(core::PAYLOAD_SIZE_LIMIT) + 1, QLatin1Char(' '));
        // Ids 1 to 10 mix outcomes: a known command, an unknown name, a disallowed host operation,
        // a dialog that answers later, oversized payloads of both kinds, and listen without and
        // with its key.
        rig.bridge->invoke(1, QStringLiteral("is_running"), QStringLiteral("{}"));
        rig.bridge->invoke(2, QStringLiteral("isRunning"), QStringLiteral("{}"));
        rig.bridge->invoke(3, QStringLiteral("plugin:window|close"), QStringLiteral("{}"));
        rig.bridge->invoke(4, QStringLiteral("plugin:dialog|open"), QStringLiteral("{}"));
        rig.bridge->invoke(5, QStringLiteral("is_running"), huge);
        rig.bridge->invoke(6, QStringLiteral("plugin:window|close"), huge);
        rig.bridge->invoke(7, QStringLiteral("plugin:event|listen"), QStringLiteral("{}"));
        rig.bridge->invoke(8, QStringLiteral("plugin:event|listen"), QStringLiteral("{\"event\":\"orvane:log\"}"));
        // Fewer characters than the limit, but more UTF-8 bytes: too large for both kinds of call.
        const QString wide(static_cast<qsizetype>(core::PAYLOAD_SIZE_LIMIT) / 2 + 1, QChar(0x00e9));
        rig.bridge->invoke(9, QStringLiteral("extract_help"), wide);
        rig.bridge->invoke(10, QStringLiteral("plugin:dialog|message"), wide);
        // Command replies arrive asynchronously, so this first waits for reply 1 before settling
        // the rest.
        QTRY_VERIFY_WITH_TIMEOUT(rig.replies.count(1) > 0, kReplyWaitMs);
        rig.settle();
        // It must reach the events-handled hook exactly once and must not add a reply.
        rig.bridge->eventsHandled();  // no reply of its own
        QCOMPARE(rig.log.count(QStringLiteral("events handled")), 1);

        // The dialog is still open: its call has no reply yet. When it is done (and even
        // if it says so twice) the call gets one.
        QCOMPARE(rig.replies.count(4), std::size_t(0));
        QCOMPARE(rig.dialogs.requests.size(), std::size_t(1));
        // The first done answers call 4 with the path as a JSON string. The second done must be
        // ignored.
        rig.dialogs.requests[0].done(QStringLiteral("/models/a.gguf"));
        rig.dialogs.requests[0].done(std::nullopt);
        rig.settle();

        // Id 8 is left out because only its success is checked below, hence the +1 in the size
        // check.
        const std::map<double, Reply> expected = {
            {1, {true, QStringLiteral("false")}},
            {2, {false, QStringLiteral("Command isRunning not found")}},
            {3, {false, QStringLiteral("Command plugin:window|close not allowed by ACL")}},
            {4, {true, QStringLiteral("\"/models/a.gguf\"")}},
            {5, {false, QStringLiteral("Command is_running refused: its payload is larger than 1 MiB")}},
            {6, {false, QStringLiteral("Command plugin:window|close refused: its payload is larger than 1 MiB")}},
            {7,
             {false, QStringLiteral("invalid args `event` for command `plugin:event|listen`: command "
                                    "plugin:event|listen missing required key event")}},
            {9, {false, QStringLiteral("Command extract_help refused: its payload is larger than 1 MiB")}},
            {10, {false, QStringLiteral("Command plugin:dialog|message refused: its payload is larger than 1 MiB")}},
        };
        QCOMPARE(rig.replies.size(), expected.size() + 1);
        for (const auto& [id, reply] : expected) {
            QCOMPARE(rig.replies.count(id), std::size_t(1));
            QCOMPARE(rig.replies.find(id)->second.ok, reply.ok);
            QCOMPARE(rig.replies.find(id)->second.text, reply.text);
        }
        QCOMPARE(rig.replies.count(8), std::size_t(1));
        QVERIFY(rig.replies.find(8)->second.ok);
        QVERIFY(rig.listeners.has_listener("orvane:log"));

        // Only the answers that came from a command's task (1 and 9) have the step before
        // them, right before them.
        QStringList after_step;
        // Collects the log entry right after each "before answer" to show which replies it
        // preceded.
        for (qsizetype at = 0; at < rig.log.size(); ++at) {
            if (rig.log[at] == QStringLiteral("before answer")) after_step << rig.log.value(at + 1);
        }
        after_step.sort();
        // After sorting, only replies 1 and 9 follow a before-answer step, in whatever order the
        // tasks finished.
        QCOMPARE(after_step, (QStringList{QStringLiteral("reply 1"), QStringLiteral("reply 9")}));
    }

    // A dialog that closes after the bridge is gone answers nobody and harms nothing.
    void aLateAnswerAfterTheBridgeIsGoneIsDropped() {
        Rig rig(dispatcher_, QStringLiteral("orvane://app/index.html"));
        // The save dialog stays pending until done is called below.
        rig.bridge->invoke(1, QStringLiteral("plugin:dialog|save"), QStringLiteral("{}"));
        QCOMPARE(rig.dialogs.requests.size(), std::size_t(1));
        QVERIFY(rig.bridge->wait_for_tasks(kReplyWaitMs));
        // The bridge is destroyed while the dialog is still pending. Its later done call must
        // produce no reply signal and must not crash.
        rig.bridge.reset();
        rig.dialogs.requests[0].done(QStringLiteral("/tmp/x"));
        QCoreApplication::processEvents();
        QVERIFY(rig.replies.empty());
    }
};

// Creates the application object that QCoreApplication::processEvents and QTRY_* rely on, and runs
// every private slot as a test.
QTEST_MAIN(BridgeTest)
#include "bridge_test.moc"
