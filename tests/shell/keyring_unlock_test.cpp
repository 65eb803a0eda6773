// The keyring check before the secret store is used: with no Secret Service to ask, every
// call waiting for it is answered, once, that there is no store.

#include <QDBusConnection>
#include <QTest>

#include <vector>

#include "shell/keyring_unlock.hpp"

using orvane::shell::KeyringUnlock;

class KeyringUnlockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutABusEveryWaitingCallHearsThereIsNoStore() {
        const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                   QStringLiteral("orvane-no-bus"));
        QVERIFY(!none.isConnected());
        KeyringUnlock unlock(none);
        std::vector<KeyringUnlock::Outcome> answers;
        unlock.ensure([&](KeyringUnlock::Outcome outcome) { answers.push_back(outcome); });
        unlock.ensure([&](KeyringUnlock::Outcome outcome) { answers.push_back(outcome); });
        QCOMPARE(answers.size(), std::size_t{2});
        QCOMPARE(answers[0], KeyringUnlock::Outcome::NoStore);
        QCOMPARE(answers[1], KeyringUnlock::Outcome::NoStore);
    }
};

QTEST_GUILESS_MAIN(KeyringUnlockTest)
#include "keyring_unlock_test.moc"
