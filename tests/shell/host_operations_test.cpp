// The page's host operations: which names are served, how their arguments are taken
// from the payload, what each asks of its facility, and the texts that refuse a call.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/event_queue.hpp"
#include "core/host_permissions.hpp"
#include "core/messages.hpp"
#include "fakes.hpp"
#include "shell/host_operations.hpp"
#include "shell/save_file.hpp"
#include "shell/settings_file.hpp"

using namespace orvane;
using shell::HostOperations;

namespace {

// One recorded reply from an operation: ok is false for a refusal, and text holds either the JSON
// of the result or the refusal's words.
struct Answer {
    bool ok;
    QString text;
};

// One set of facilities and the operations on them, with every answer recorded.
struct Rig {
    // The members are built in the order they are declared, so the four facilities exist before
    // operations takes them in its constructor; moving operations above them would hand it members
    // not yet built.
    core::EventListeners listeners;
    shell::test::FakeDialogs dialogs;
    shell::test::FakeOpener opener;
    shell::test::FakeSecrets secrets;
    HostOperations operations{listeners, dialogs, opener, secrets};
    // Each answer is appended in the order its callback ran. For a dialog, that is when the test
    // calls done, not when the operation was called.
    std::vector<Answer> answers;
    // Each answer also adds "answer" here, so a test can check whether the reply came before or
    // after a hook that logs to the same list.
    QStringList log;  // answers and subscriptions, in the order they happened

    // The name and payload go in as std::string, with the payload encoded to UTF-8, so the
    // operations see the bytes the page would send.
    void call(const QString& name, const QString& payload) {
        operations.call(name.toStdString(), payload.toUtf8().toStdString(), [this](bool ok, const QString& text) {
            answers.push_back({ok, text});
            log << QStringLiteral("answer");
        });
    }
    // True only when no dialog was requested, no message was shown, no URL was opened and the
    // secret store was never called. A refusal must leave all four at their starting state.
    bool facilities_untouched() const {
        return dialogs.requests.empty() && dialogs.messages.empty() && opener.opened.isEmpty() && secrets.calls == 0;
    }
};

// Turns the std::string texts built by core's message functions into QString, so they can be
// compared with recorded answers.
QString q(const std::string& text) { return QString::fromStdString(text); }
// Payloads are raw strings except where they hold "//" or a backslash before a quote:
// moc reads those as a comment or the string's end, and then finds no test class.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// The operations the page's bridge calls (page/src/bridge/).
const QStringList PAGE_OPERATIONS = {
    QStringLiteral("plugin:event|listen"),      QStringLiteral("plugin:event|unlisten"),
    QStringLiteral("plugin:dialog|open"),       QStringLiteral("plugin:dialog|save"),
    QStringLiteral("plugin:dialog|message"),    QStringLiteral("plugin:opener|open_url"),
    QStringLiteral("plugin:orvane|save_file"),  QStringLiteral("plugin:orvane|secret_get"),
    QStringLiteral("plugin:orvane|secret_set"), QStringLiteral("plugin:orvane|settings_keep"),
};

}  // namespace

// Each private slot is run by QTest as one test. The .moc include at the end of the file supplies
// the meta-object code that Q_OBJECT needs.
class HostOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the page calls, and a few names it must never reach.
    void onlyThePagesOperationsAreListed() {
        // Each name in PAGE_OPERATIONS must be accepted by the list, and a failure prints the name
        // that was left out.
        for (const QString& name : PAGE_OPERATIONS)
            QVERIFY2(HostOperations::is_listed(name.toStdString()), qPrintable(name));
        // These names vary the served ones by capital letter, a trailing space or an empty
        // operation part, or they use a plugin or orvane operation the page does not call.
        const char* refused[] = {
            "plugin:window|close",
            "plugin:window|set_size",
            "plugin:process|exit",
            "plugin:process|restart",
            "plugin:event|emit",
            "plugin:Dialog|open",
            "plugin:dialog|open ",
            "plugin:dialog|",
            "plugin:",
            "plugin:shell|open",
            "plugin:orvane|secret_list",
            "plugin:tray|new",
        };
        for (const char* name : refused) {
            // Each refused name still has the shape of a host operation. The refusal therefore
            // comes from the list itself and not from parsing the name.
            QVERIFY2(core::is_host_operation(name), name);
            QVERIFY2(!HostOperations::is_listed(name), name);
        }
    }

    // Every operation of the page reaches its handler: it asks its facility or answers
    // something other than "not found", and never more than once.
    void everyOperationOfThePageIsServed() {
        // Every operation gets the payload "{}". Those that need a key answer a refusal at once.
        // Dialog operations that need no key only record a request and hold back their answer.
        for (const QString& name : PAGE_OPERATIONS) {
            Rig rig;
            rig.call(name, QStringLiteral("{}"));
            QVERIFY2(rig.answers.size() <= 1, qPrintable(name));
            // With no answer yet, the handler must be waiting on a dialog, so a dialog request has
            // to have been recorded.
            if (rig.answers.empty()) {
                QVERIFY2(!rig.dialogs.requests.empty(), qPrintable(name));
            } else {
                // Any answer is accepted here, even a refusal for a missing key, as long as it is
                // not the text for an unknown command.
                QVERIFY2(rig.answers[0].text != q(core::msg_command_not_found(name.toStdString())), qPrintable(name));
            }
        }
        // A name that is not listed gets one failed answer of the form "Command <name> not found"
        // and touches no facility.
        Rig rig;
        rig.call(QStringLiteral("plugin:window|close"), QStringLiteral("{}"));
        QCOMPARE(rig.answers.size(), std::size_t(1));
        QCOMPARE(rig.answers[0].ok, false);
        QCOMPARE(rig.answers[0].text, QStringLiteral("Command plugin:window|close not found"));
        QVERIFY(rig.facilities_untouched());
    }

    // Every text has the form "invalid args `<key>` for command `<name>`: <reason>". When the
    // payload as a whole cannot be read, the key part is left out.
    void refusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("text");
        const QString listen = QStringLiteral("plugin:event|listen");
        const QString unlisten = QStringLiteral("plugin:event|unlisten");
        const QString open = QStringLiteral("plugin:dialog|open");
        const QString message = QStringLiteral("plugin:dialog|message");
        // An empty object is enough to find the first required key missing.
        QTest::newRow("missing key") << listen << "{}"
                                     << "invalid args `event` for command `plugin:event|listen`: command "
                                        "plugin:event|listen missing required key event";
        // A null given for a required text is refused as a wrong type, not treated as a missing
        // key.
        QTest::newRow("null for a text") << listen << R"({"event":null})"
                                         << "invalid args `event` for command `plugin:event|listen`: invalid type: "
                                            "null, expected a string";
        // The reason names the JSON type and repeats the value, as in integer `5`.
        QTest::newRow("number for a text") << QStringLiteral("plugin:opener|open_url") << R"({"url":5})"
                                           << "invalid args `url` for command `plugin:opener|open_url`: invalid "
                                              "type: integer `5`, expected a string";
        // With "event" present, the check moves on to the second required key, eventId.
        QTest::newRow("second key missing") << unlisten << R"({"event":"orvane:log"})"
                                            << "invalid args `eventId` for command `plugin:event|unlisten`: command "
                                               "plugin:event|unlisten missing required key eventId";
        QTest::newRow("text for an id") << unlisten << R"({"event":"orvane:log","eventId":"1"})"
                                        << "invalid args `eventId` for command `plugin:event|unlisten`: invalid "
                                           "type: string \"1\", expected a listener id";
        // A negative whole number has the right type but is out of range, so it is refused as an
        // invalid value rather than an invalid type.
        QTest::newRow("negative id") << unlisten << R"({"event":"orvane:log","eventId":-1})"
                                     << "invalid args `eventId` for command `plugin:event|unlisten`: invalid value: "
                                        "integer `-1`, expected a listener id";
        // 1.5 is refused as a floating point type, even though it lies within range.
        QTest::newRow("fraction for an id") << unlisten << R"({"event":"orvane:log","eventId":1.5})"
                                            << "invalid args `eventId` for command `plugin:event|unlisten`: invalid "
                                               "type: floating point `1.5`, expected a listener id";
        QTest::newRow("text for a boolean") << open << R"({"directory":"yes"})"
                                            << "invalid args `directory` for command `plugin:dialog|open`: invalid "
                                               "type: string \"yes\", expected a boolean";
        // Filters given as a single text get their own reason instead of the general type wording.
        QTest::newRow("filters not a list") << open << R"({"filters":"*.gguf"})"
                                            << "invalid args `filters` for command `plugin:dialog|open`: filters "
                                               "must be a list";
        // An optional key may be absent, but if it is present with the wrong type it is refused.
        QTest::newRow("optional text of a wrong type")
            << message << R"({"message":"hi","kind":3})"
            << "invalid args `kind` for command `plugin:dialog|message`: invalid type: integer `3`, expected a string";
        // Valid JSON that is not an object is refused before any key is looked at.
        QTest::newRow("array payload") << message << "[1]"
                                       << "invalid args for command `plugin:dialog|message`: the payload is not a "
                                          "JSON object";
        // Text the JSON reader rejects: refused with the reader's own words.
        QTest::newRow("not JSON") << message << "{"
                                  << "invalid args for command `plugin:dialog|message`: parse error at line 1, column "
                                     "2: syntax error while parsing object key - unexpected end of input; expected "
                                     "string literal";
        QTest::newRow("empty payload") << listen << ""
                                       << "invalid args for command `plugin:event|listen`: parse error at line 1, "
                                          "column 1: syntax error while parsing value - unexpected end of input; "
                                          "expected '[', '{', or a literal";
        // A high surrogate escape with no low surrogate after it is rejected by the JSON reader,
        // whose message quotes the token it last read.
        QTest::newRow("lone surrogate")
            << message << text("{\"message\":\"\\ud800\"}")
            << "invalid args for command `plugin:dialog|message`: parse error at line 1, column 19: syntax error while "
               "parsing value - invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last "
               "read: '\"\\ud800\"'";
        // The content key is required even though defaultPath is optional, and the refusal comes
        // before any save dialog opens.
        QTest::newRow("save without content")
            << QStringLiteral("plugin:orvane|save_file") << R"({"defaultPath":"a.sh"})"
            << "invalid args `content` for command `plugin:orvane|save_file`: command plugin:orvane|save_file "
               "missing required key content";
        // The entries must be a JSON object. A list of names is refused as a sequence.
        QTest::newRow("settings not a map")
            << QStringLiteral("plugin:orvane|settings_keep") << R"({"entries":["orvane_theme"]})"
            << "invalid args `entries` for command `plugin:orvane|settings_keep`: invalid type: sequence, expected a "
               "map of texts";
        // A single entry that is not a text refuses the whole call, and the reason names entries,
        // not the inner key.
        QTest::newRow("a setting not a text")
            << QStringLiteral("plugin:orvane|settings_keep") << R"({"entries":{"orvane_theme":"x","orvane_port":1}})"
            << "invalid args `entries` for command `plugin:orvane|settings_keep`: invalid type: integer `1`, expected "
               "a "
               "string";
        // A list wrapping a valid id is still refused as a sequence.
        QTest::newRow("secret id not a text")
            << QStringLiteral("plugin:orvane|secret_set") << R"({"id":["api_key"],"value":"x"})"
            << "invalid args `id` for command `plugin:orvane|secret_set`: invalid type: sequence, expected a string";
    }

    // A refused call answers once, with the full text, and reaches no facility.
    void refusals() {
        QFETCH(QString, name);
        QFETCH(QString, payload);
        QFETCH(QString, text);
        // A fresh rig for each row keeps one row's answers and listeners out of the next.
        Rig rig;
        rig.call(name, payload);
        QCOMPARE(rig.answers.size(), std::size_t(1));
        QCOMPARE(rig.answers[0].ok, false);
        QCOMPARE(rig.answers[0].text, text);
        QVERIFY(rig.facilities_untouched());
        // A refused listen must not subscribe anything, so no listener for orvane:log may remain.
        QVERIFY(!rig.listeners.has_listener("orvane:log"));
    }

    void payloadsOverTheLimitAreRefusedUnread() {
        const QString name = QStringLiteral("plugin:dialog|message");
        // The size is checked against the payload's UTF-8 bytes before it is parsed.
        const auto limit = static_cast<qsizetype>(core::PAYLOAD_SIZE_LIMIT);
        const QString filler = text("{\"message\":\"");
        const QString end = QStringLiteral("\"}");
        // Counted in UTF-8 bytes: few enough characters but too many bytes is too large.
        const QString too_many_bytes = filler + QString(limit / 2, QChar(0x00e9)) + end;
        QVERIFY(too_many_bytes.size() <= limit);
        Rig over;
        over.call(name, too_many_bytes);
        QCOMPARE(over.answers.size(), std::size_t(1));
        QCOMPARE(over.answers[0].ok, false);
        QCOMPARE(over.answers[0].text, q(core::msg_payload_too_large("plugin:dialog|message")));
        QVERIFY(over.facilities_untouched());
        // Exactly the limit is served.
        Rig rig;
        // ASCII letters are one byte each, so this payload is exactly limit bytes long: 12 for
        // filler, limit−14 letters, and 2 for end.
        rig.call(name, filler + QString(limit - filler.size() - end.size(), QLatin1Char('a')) + end);
        QCOMPARE(rig.answers.size(), std::size_t(1));
        QCOMPARE(rig.answers[0].ok, true);
        // A payload at the limit is parsed and reaches the dialog facility once.
        QCOMPARE(rig.dialogs.messages.size(), std::size_t(1));
    }

    void subscribingAnswersTheIdThenTellsOfTheEvent() {
        Rig rig;
        // The hook writes to the same log as the answer callback, so their order can be checked
        // afterwards.
        rig.operations.set_on_listen([&rig](const std::string& event) { rig.log << q("listen " + event); });
        // The unknown key "extra" is ignored rather than refused.
        rig.call(QStringLiteral("plugin:event|listen"), text(R"({"event":"orvane:log","extra":1})"));
        QCOMPARE(rig.answers.size(), std::size_t(1));
        QVERIFY(rig.answers[0].ok);
        bool number = false;
        // The answer is the new listener's id, written as a bare decimal number, and 0 is never
        // issued.
        const qulonglong id = rig.answers[0].text.toULongLong(&number);
        QVERIFY2(number && id != 0, qPrintable(rig.answers[0].text));
        QCOMPARE(rig.log, (QStringList{QStringLiteral("answer"), QStringLiteral("listen orvane:log")}));
        QVERIFY(rig.listeners.has_listener("orvane:log"));

        // An id that is not this listener's leaves it in place; its own id ends it.
        rig.call(QStringLiteral("plugin:event|unlisten"), text(R"({"event":"orvane:log","eventId":%1})").arg(id + 1));
        QVERIFY(rig.listeners.has_listener("orvane:log"));
        rig.call(QStringLiteral("plugin:event|unlisten"), text(R"({"event":"orvane:log","eventId":%1})").arg(id));
        QCOMPARE(rig.answers.size(), std::size_t(3));
        QCOMPARE(rig.answers[2].ok, true);
        // A successful unlisten answers the JSON null.
        QCOMPARE(rig.answers[2].text, QStringLiteral("null"));
        QVERIFY(!rig.listeners.has_listener("orvane:log"));
    }

    void dialogsAnswerWhenTheUserIsDone() {
        Rig rig;
        const QString open = QStringLiteral("plugin:dialog|open");
        // An extension written as "*.gguf" and a bare one like "bin" both come out as "*.ext" in
        // the single filter line checked below.
        rig.call(open, text(R"({"directory":false,"multiple":false,)"
                            R"("filters":[{"name":"GGUF Models","extensions":["*.gguf","bin"]}]})"));
        // A folder dialog does not read the filters at all.
        rig.call(open, text(R"({"directory":true,"filters":5})"));
        // A null for directory counts as a file dialog, and with no filters key the request has no
        // filter lines.
        rig.call(open, text(R"({"directory":null})"));
        rig.call(QStringLiteral("plugin:dialog|save"), text(R"({"defaultPath":"start.sh"})"));
        // Dialogs answer only when the user is done, so nothing has been answered yet.
        QVERIFY(rig.answers.empty());
        QCOMPARE(rig.dialogs.requests.size(), std::size_t(4));
        QCOMPARE(rig.dialogs.requests[0].kind, QStringLiteral("open_file"));
        QCOMPARE(rig.dialogs.requests[0].filters, QStringList{QStringLiteral("GGUF Models (*.gguf *.bin)")});
        QCOMPARE(rig.dialogs.requests[1].kind, QStringLiteral("open_folder"));
        QCOMPARE(rig.dialogs.requests[2].kind, QStringLiteral("open_file"));
        QVERIFY(rig.dialogs.requests[2].filters.isEmpty());
        QCOMPARE(rig.dialogs.requests[3].kind, QStringLiteral("save"));
        QCOMPARE(rig.dialogs.requests[3].default_path, QStringLiteral("start.sh"));

        rig.dialogs.requests[0].done(QStringLiteral("/models/\"a\" \u00e9.gguf"));
        // A cancelled dialog answers null with ok true. Requests 2 and 3 are never finished, so
        // only two answers arrive.
        rig.dialogs.requests[1].done(std::nullopt);
        QCOMPARE(rig.answers.size(), std::size_t(2));
        QCOMPARE(rig.answers[0].ok, true);
        QCOMPARE(rig.answers[0].text, QStringLiteral("\"/models/\\\"a\\\" \u00e9.gguf\""));
        QCOMPARE(rig.answers[1].ok, true);
        QCOMPARE(rig.answers[1].text, QStringLiteral("null"));
    }

    void messagesAndTheOpener() {
        Rig rig;
        rig.call(QStringLiteral("plugin:dialog|message"),
                 text(R"({"message":"Saved.","title":null,"kind":"warning"})"));
        rig.call(QStringLiteral("plugin:opener|open_url"), text("{\"url\":\"https://example.org/\"}"));
        // The fake opener's result is passed straight through as the answer. Neither URL is
        // filtered by its scheme before it reaches the opener.
        rig.opener.answer = false;
        rig.call(QStringLiteral("plugin:opener|open_url"), text("{\"url\":\"file:///etc\"}"));
        QCOMPARE(rig.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(rig.dialogs.messages[0].text, QStringLiteral("Saved."));
        QCOMPARE(rig.dialogs.messages[0].title, QString());
        QCOMPARE(rig.dialogs.messages[0].kind, QStringLiteral("warning"));
        QCOMPARE(rig.opener.opened,
                 (QStringList{QStringLiteral("https://example.org/"), QStringLiteral("file:///etc")}));
        QCOMPARE(rig.answers.size(), std::size_t(3));
        QCOMPARE(rig.answers[0].text, QStringLiteral("null"));
        QCOMPARE(rig.answers[1].text, QStringLiteral("true"));
        QCOMPARE(rig.answers[2].ok, true);  // a failed open is the answer false, not a failure
        QCOMPARE(rig.answers[2].text, QStringLiteral("false"));
    }

    void savingWritesTheChosenFileWhole() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("start.sh"));
        // The UTF-8 bytes expected on disk, with the JSON escapes in the payload already turned
        // into real newlines.
        const QByteArray content = "#!/bin/sh\necho \xc3\xa9\n";
        Rig rig;
        const QString payload = QStringLiteral(
            "{\"defaultPath\":\"start.sh\",\"content\":\"#!/bin/sh\\necho \u00e9\\n\","
            "\"filters\":[{\"name\":\"Shell\",\"extensions\":[\"sh\"]}]}");
        rig.call(QStringLiteral("plugin:orvane|save_file"), payload);
        // With no defaultPath or filters, a second save dialog is still requested.
        rig.call(QStringLiteral("plugin:orvane|save_file"), text(R"({"content":"x"})"));
        QCOMPARE(rig.dialogs.requests.size(), std::size_t(2));
        QCOMPARE(rig.dialogs.requests[0].kind, QStringLiteral("save"));
        QCOMPARE(rig.dialogs.requests[0].default_path, QStringLiteral("start.sh"));
        // A filter's bare extension "sh" becomes "*.sh".
        QCOMPARE(rig.dialogs.requests[0].filters, QStringList{QStringLiteral("Shell (*.sh)")});
        // Only once the dialog finishes with a path is the content written, and only then is the
        // path answered.
        rig.dialogs.requests[0].done(path);
        rig.dialogs.requests[1].done(std::nullopt);  // cancelled: nothing written
        QCOMPARE(rig.answers.size(), std::size_t(2));
        QCOMPARE(rig.answers[0].ok, true);
        // The answer is the path as a JSON string. This works here because the temporary path
        // holds nothing that needs escaping.
        QCOMPARE(rig.answers[0].text, QStringLiteral("\"%1\"").arg(path));
        QCOMPARE(rig.answers[1].ok, true);
        QCOMPARE(rig.answers[1].text, QStringLiteral("null"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        // The write leaves only the target in the folder, with no temporary or leftover file
        // beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("start.sh")});
        // A save that succeeds shows no message.
        QVERIFY(rig.dialogs.messages.empty());
    }

    // An export may carry the API key: whatever the umask or the mode of a file it
    // replaces, it is readable and writable by its owner only; a script may also be run.
    void savedFilesAreTheOwnersAlone_data() {
        // The expected mode depends on the content: a "#!" script gets 0700, anything else 0600,
        // and a batch file is treated like any other file.
        QTest::addColumn<QByteArray>("content");
        // Any value of zero or more creates an older file first and gives it that mode.
        QTest::addColumn<int>("replacedMode");  // -1: no file there before
        QTest::addColumn<int>("mode");
        QTest::newRow("shell launcher") << QByteArray("#!/bin/bash\necho x\n") << -1 << 0700;
        QTest::newRow("batch launcher") << QByteArray("@echo off\r\n") << -1 << 0600;
        QTest::newRow("profile over a shared file") << QByteArray("{}") << 0666 << 0600;
        QTest::newRow("profile over a program") << QByteArray("{}") << 0755 << 0600;
        QTest::newRow("launcher over a shared file") << QByteArray("#!/bin/sh\n") << 0644 << 0700;
    }

    void savedFilesAreTheOwnersAlone() {
        QFETCH(QByteArray, content);
        QFETCH(int, replacedMode);
        QFETCH(int, mode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("run_orvane"));
        if (replacedMode >= 0) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            // The chmod sets the exact mode of the older file, no matter what umask the test runs
            // under.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(replacedMode)), 0);
        }
        // With the umask cleared, a loose mode cannot be hidden by the process umask. The old
        // umask is put back right after the write.
        const mode_t umask_before = ::umask(0);
        QString error;
        // Called directly, without a dialog, so the mode rules are checked on their own.
        const bool saved = shell::write_file_whole(path, content, error);
        ::umask(umask_before);
        QVERIFY2(saved, qPrintable(error));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Only the permission bits are compared, so the file type bits are left out.
        QCOMPARE(static_cast<int>(info.st_mode & 0777), mode);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    void aSaveThatFailsTellsTheUserAndRefuses() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The folder does not exist, so the write must fail.
        const QString path = dir.filePath(QStringLiteral("missing-folder/start.sh"));
        Rig rig;
        rig.call(QStringLiteral("plugin:orvane|save_file"), text(R"({"content":"x"})"));
        rig.dialogs.requests.at(0).done(path);
        QCOMPARE(rig.answers.size(), std::size_t(1));
        QCOMPARE(rig.answers[0].ok, false);
        // The refusal begins "Could not save <path>: " followed by the system's reason, which
        // varies and is not compared.
        QVERIFY2(rig.answers[0].text.startsWith(QStringLiteral("Could not save ") + path + QStringLiteral(": ")),
                 qPrintable(rig.answers[0].text));
        QCOMPARE(rig.dialogs.messages.size(), std::size_t(1));
        // The same text is shown to the user as an error message and also returned as the answer.
        QCOMPARE(rig.dialogs.messages[0].text, rig.answers[0].text);
        QCOMPARE(rig.dialogs.messages[0].kind, QStringLiteral("error"));
        // A failed save leaves no file behind.
        QVERIFY(!QFile::exists(path));
    }

    void settingsAreKeptByTheHost() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString keep = QStringLiteral("plugin:orvane|settings_keep");
        Rig rig;
        // Before set_settings there is no store, so this first call is refused.
        rig.call(keep, text(R"({"entries":{"orvane_theme":"nord"}})"));
        shell::SettingsFile settings(dir.filePath(QStringLiteral("settings.json")));
        rig.operations.set_settings(&settings);
        rig.call(keep, text(R"({"entries":{"orvane_theme":"nord","orvane_settings_stamp":"4"}})"));
        // A key without the orvane_ prefix used by the page's settings is refused, and nothing
        // from that call is kept.
        rig.call(keep, text(R"({"entries":{"theme":"x"}})"));
        QCOMPARE(rig.answers.size(), std::size_t(3));
        QCOMPARE(rig.answers[0].ok, false);
        QCOMPARE(rig.answers[0].text, QString::fromLatin1(shell::MSG_SETTINGS_NOT_KEPT));
        QCOMPARE(rig.answers[1].ok, true);
        QCOMPARE(rig.answers[1].text, QStringLiteral("null"));
        QCOMPARE(rig.answers[2].ok, false);
        QCOMPARE(rig.answers[2].text, QStringLiteral("not a setting of the page: theme"));
        // The snapshot lists keys in name order, so the stamp comes before the theme. Only the
        // call made after set_settings was kept.
        QCOMPARE(settings.snapshot_json(), std::string(R"({"orvane_settings_stamp":"4","orvane_theme":"nord"})"));
    }

    void secretsPassThroughTheStore() {
        Rig rig;
        const QString get = QStringLiteral("plugin:orvane|secret_get");
        const QString set = QStringLiteral("plugin:orvane|secret_set");
        // An id that has never been set answers null, not a refusal.
        rig.call(get, text(R"({"id":"api_key"})"));
        // The value holds escaped quotes, and the answer at index 2 below gives it back re-escaped
        // as a JSON string.
        rig.call(set, text("{\"id\":\"api_key\",\"value\":\"sk-\\\"1\\\"\"}"));
        rig.call(get, text(R"({"id":"api_key"})"));
        rig.call(set, text(R"({"id":"api_key","value":null})"));  // none removes it
        rig.call(get, text(R"({"id":"api_key"})"));
        // Once the fake fails, both get and set answer false, and the store's text is passed on
        // word for word.
        rig.secrets.failure = QStringLiteral("Secret store unavailable: no Secret Service");
        rig.call(get, text(R"({"id":"hf_token"})"));
        rig.call(set, text(R"({"id":"hf_token","value":"x"})"));
        QCOMPARE(rig.answers.size(), std::size_t(7));
        const Answer expected[] = {
            {true, QStringLiteral("null")},
            {true, QStringLiteral("null")},
            {true, text("\"sk-\\\"1\\\"\"")},
            {true, QStringLiteral("null")},
            {true, QStringLiteral("null")},
            {false, QStringLiteral("Secret store unavailable: no Secret Service")},
            {false, QStringLiteral("Secret store unavailable: no Secret Service")},
        };
        // Walks all seven answers in call order and checks each against its expected pair.
        for (std::size_t i = 0; i < rig.answers.size(); ++i) {
            QCOMPARE(rig.answers[i].ok, expected[i].ok);
            QCOMPARE(rig.answers[i].text, expected[i].text);
        }
    }
};

QTEST_MAIN(HostOperationsTest)
#include "host_operations_test.moc"
