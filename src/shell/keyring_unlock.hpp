#pragma once
// Before the secret store is read or written, its default keyring is made ready: the
// Secret Service on the session bus is asked whether the keyring is locked and, when it
// is, to unlock it, which shows the desktop's own password prompt. What the user answers
// is kept for the run: a prompt the user dismissed is not shown again on every keystroke.

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace orvane::shell {

// Why a secret cannot be kept; the page shows the text where the value was typed.
inline constexpr char MSG_SECRET_NO_STORE[] = "No secret store is running (no Secret Service on the session bus)";
inline constexpr char MSG_SECRET_LOCKED[] = "The keyring stayed locked";

class KeyringUnlock : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Ready,    // unlocked, or there is no keyring yet (a write makes one)
        NoStore,  // nothing answers for the Secret Service
        Locked,   // locked, and the user dismissed the prompt (now or before in this run)
    };
    using Done = std::function<void(Outcome)>;

    explicit KeyringUnlock(QDBusConnection bus, QObject* parent = nullptr);

    // Answers once through `done`, on this object's thread. Calls that come while one is
    // under way share its answer (and its one prompt).
    void ensure(Done done);

private Q_SLOTS:
    void prompt_completed(bool dismissed, const QDBusVariant& result);

private:
    void read_alias();
    void read_locked(const QString& collection);
    void unlock(const QString& collection);
    void finish(Outcome outcome);

    QDBusConnection bus_;
    std::vector<Done> waiting_;
    QString prompt_;  // the prompt being shown, when one is
    bool refused_ = false;
};

}  // namespace orvane::shell
