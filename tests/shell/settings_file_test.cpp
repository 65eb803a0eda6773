// The page's settings as the host keeps them: written whole at once, read back at the
// next start, the owner's alone, bounded, and a failing write told once.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/json.hpp"
#include "shell/settings_file.hpp"

using namespace orvane;
using shell::SettingsFile;

namespace {

// Parses the snapshot, so key order and spacing do not matter when comparing.
core::Json snapshot(const SettingsFile& settings) { return core::Json::parse(settings.snapshot_json()); }

// Gives an empty array when the file cannot be opened.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptSettingsAreWrittenAndReadBack() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The missing data folder is created on the first write.
        const QString path = dir.filePath(QStringLiteral("data/settings.json"));  // its folder is made
        {
            SettingsFile settings(path);
            QCOMPARE(settings.snapshot_json(), std::string("{}"));
            std::string refusal;
            QVERIFY(settings.keep({{"orvane_theme", "dracula"}, {"orvane_settings_stamp", "1"}}, refusal));
            // A second keep merges with the first: it adds a key and replaces the stamp, leaving
            // the theme in place.
            QVERIFY(settings.keep({{"orvane_flag_values", "{\"port\":8081,\"alias\":\"\xc3\xa9 \\\"x\\\"\"}"},
                                   {"orvane_settings_stamp", "2"}},
                                  refusal));
            // Written at once, without waiting for the end.
            settings.flush();
            const core::Json written = core::Json::parse(read_all(path).toStdString());
            QCOMPARE(written.dump(), snapshot(settings).dump());
            QCOMPARE(written.value("orvane_settings_stamp", std::string()), std::string("2"));
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            // The settings file is readable and writable only by its owner.
            QCOMPARE(static_cast<int>(info.st_mode & 0777), 0600);
        }
        // A new object reads the file when it is built, standing in for the next start.
        SettingsFile again(path);
        const core::Json back = snapshot(again);
        // There are three keys: theme, flag values and the stamp.
        QCOMPARE(back.size(), std::size_t(3));
        QCOMPARE(back.value("orvane_theme", std::string()), std::string("dracula"));
        QCOMPARE(back.value("orvane_flag_values", std::string()),
                 std::string("{\"port\":8081,\"alias\":\"\xc3\xa9 \\\"x\\\"\"}"));
    }

    void onlyThePagesSettingsWithinTheBoundAreTaken() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SettingsFile settings(dir.filePath(QStringLiteral("settings.json")));
        std::string refusal;
        QVERIFY(settings.keep({{"orvane_theme", "noir"}}, refusal));
        // A refused call takes none of its entries.
        QVERIFY(!settings.keep({{"orvane_binary_path", "/x"}, {"theme", "x"}}, refusal));
        QCOMPARE(refusal, std::string("not a setting of the page: theme"));
        // Half the limit: one such value fits, and a second under another key goes over.
        const std::string big(shell::SETTINGS_SIZE_LIMIT / 2, 'x');
        QVERIFY(settings.keep({{"orvane_flags_matrix", big}}, refusal));
        // The bound counts all kept settings together, so a second big value is refused along with
        // the small entry beside it.
        QVERIFY(!settings.keep({{"orvane_flag_values", big}, {"orvane_binary_path", "/y"}}, refusal));
        QCOMPARE(refusal, std::string(shell::MSG_SETTINGS_TOO_LARGE));
        // A setting replaced counts once.
        QVERIFY(settings.keep({{"orvane_flags_matrix", big}}, refusal));
        const core::Json kept = snapshot(settings);
        // Only orvane_theme and orvane_flags_matrix are kept.
        QCOMPARE(kept.size(), std::size_t(2));
        QVERIFY(!kept.contains("orvane_binary_path"));
    }

    void aFileThatIsNoSetOfSettingsGivesNone_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("kept");
        // Unreadable JSON and a list both leave the settings empty instead of failing.
        QTest::newRow("not JSON") << QByteArray("{\"orvane_theme\":") << QStringLiteral("{}");
        QTest::newRow("a list") << QByteArray("[\"orvane_theme\"]") << QStringLiteral("{}");
        // Keys without the prefix and values that are not text are dropped one by one, and the
        // rest are kept.
        QTest::newRow("foreign and non-text entries left out")
            << QByteArray(R"({"orvane_theme":"nord","other":"x","orvane_flag_values":5})")
            << QStringLiteral(R"({"orvane_theme":"nord"})");
    }

    void aFileThatIsNoSetOfSettingsGivesNone() {
        QFETCH(QByteArray, content);
        QFETCH(QString, kept);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        SettingsFile settings(path);
        QCOMPARE(QString::fromStdString(settings.snapshot_json()), kept);
    }

    void aFailingWriteIsToldOnceAndItsEndToo() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file's folder is a file: no write can succeed until it goes.
        const QString blocker = dir.filePath(QStringLiteral("data"));
        QFile block(blocker);
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
        SettingsFile settings(blocker + QStringLiteral("/settings.json"));
        std::vector<QString> told;
        std::mutex told_mutex;
        // told is read further down under the same mutex that the callback takes.
        settings.set_on_write_changed([&](const QString& error) {
            std::lock_guard lock(told_mutex);
            told.push_back(error);
        });
        std::string refusal;
        // Each keep is accepted into memory even though every flush fails.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(settings.keep({{"orvane_theme", std::to_string(i)}}, refusal));
            settings.flush();
        }
        // With the blocker gone, the next flush can create the folder and succeed.
        QVERIFY(QFile::remove(blocker));
        QVERIFY(settings.keep({{"orvane_theme", "last"}}, refusal));
        settings.flush();
        std::lock_guard lock(told_mutex);
        // Three failures in a row are reported once, with the error. The recovery is reported once
        // more, with an empty text.
        QCOMPARE(told.size(), std::size_t(2));
        QVERIFY2(!told[0].isEmpty(), "the failure is told with its error");
        QVERIFY(told[1].isEmpty());
        // After recovery, the file holds the latest snapshot, including the value "last".
        QCOMPARE(core::Json::parse(read_all(blocker + QStringLiteral("/settings.json")).toStdString()).dump(),
                 snapshot(settings).dump());
    }
};

QTEST_MAIN(SettingsFileTest)
#include "settings_file_test.moc"
