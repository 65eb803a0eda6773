// One copy per profile: the first start holds the profile, a later one with the same
// profile hands the first a request to show its window and ends, one with another
// profile starts as well, and what a copy that died left behind does not stand in the way.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#include "shell/single_instance.hpp"

using orvane::shell::SingleInstance;
using Claim = SingleInstance::Claim;

namespace {

// A later start runs in a process of its own; here it claims on another thread, so that
// this thread's event loop can serve it as the first copy's does.
std::future<Claim> claim_elsewhere(const QString& data, const QString& sockets) {
    return std::async(std::launch::async, [data, sockets] {
        SingleInstance later(data, sockets);
        QString error;
        return later.claim(error);
    });
}

// Serves on this thread until the later start has its answer (a hang detector bounds it).
Claim wait_serving(std::future<Claim>& later) {
    QDeadlineTimer bound(120000);
    while (later.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready && !bound.hasExpired()) {
        QCoreApplication::processEvents();
    }
    return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? later.get() : Claim::NoAnswer;
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aLaterStartWithTheSameProfileShowsTheFirstAndEnds() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("home/.local/share/Tessaly/Orvane"));
        SingleInstance first(data, dir.path());
        QString error;
        QCOMPARE(first.claim(error), Claim::First);
        QSignalSpy shown(&first, &SingleInstance::activationRequested);

        auto later = claim_elsewhere(data, dir.path());
        QCOMPARE(wait_serving(later), Claim::Handed);
        QCOMPARE(shown.count(), 1);

        // Asked again, it answers again: the first copy keeps serving.
        auto again = claim_elsewhere(data, dir.path());
        QCOMPARE(wait_serving(again), Claim::Handed);
        QCOMPARE(shown.count(), 2);
    }

    void anotherProfileIsAnotherCopy() {
        QTemporaryDir dir;
        SingleInstance first(dir.filePath(QStringLiteral("a")), dir.path());
        SingleInstance other(dir.filePath(QStringLiteral("b")), dir.path());
        QString error;
        QCOMPARE(first.claim(error), Claim::First);
        QCOMPARE(other.claim(error), Claim::First);
        QVERIFY(first.socket_path() != other.socket_path());
    }

    void whatADeadCopyLeftBehindIsTakenOver() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("profile"));
        QVERIFY(QDir().mkpath(data));
        // The lock of a process that no longer runs, and its socket's file.
        QFile lock(QDir(data).filePath(QStringLiteral("instance.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("999999999\norvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        SingleInstance first(data, dir.path());
        QFile leftover(first.socket_path());
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        QString error;
        QCOMPARE(first.claim(error), Claim::First);
        QSignalSpy shown(&first, &SingleInstance::activationRequested);
        auto later = claim_elsewhere(data, dir.path());
        QCOMPARE(wait_serving(later), Claim::Handed);
        QCOMPARE(shown.count(), 1);
    }

    void aFirstCopyThatEndsLetsTheNextOneStart() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("profile"));
        QString error;
        {
            SingleInstance first(data, dir.path());
            QCOMPARE(first.claim(error), Claim::First);
        }
        SingleInstance next(data, dir.path());
        QCOMPARE(next.claim(error), Claim::First);
    }

    void aLineThatIsNotTheRequestShowsNothing() {
        QTemporaryDir dir;
        SingleInstance first(dir.filePath(QStringLiteral("p")), dir.path());
        QString error;
        QCOMPARE(first.claim(error), Claim::First);
        QSignalSpy shown(&first, &SingleInstance::activationRequested);
        QLocalSocket stranger;
        stranger.connectToServer(first.socket_path());
        QVERIFY(stranger.waitForConnected(10000));
        stranger.write("quit\n");
        QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, 60000);
        QCOMPARE(shown.count(), 0);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
