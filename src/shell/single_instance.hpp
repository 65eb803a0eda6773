#pragma once
// One copy of the program per user profile. The first copy holds a lock file in the
// profile's data folder (where the web view keeps the page's settings) and listens on a
// local socket named after that folder; a later start with the same profile asks the
// first copy, over that socket, to bring its window to the front, and ends. A copy with
// another profile (another user, another HOME) has another folder, lock and socket.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace orvane::shell {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,    // this copy holds the profile: it goes on and starts
        Handed,   // another copy holds it and was asked to show its window: end with 0
        NoLock,   // the lock cannot be made (a read-only folder): `error` says why
        NoAnswer  // another copy holds the lock but did not answer in time: `error` says so
    };

    // The request a later copy sends, and the first copy's answer.
    static constexpr char kActivate[] = "activate\n";
    static constexpr char kDone[] = "shown\n";
    // How long a later copy keeps trying to reach the first one (which may itself be
    // starting or ending): only a hang detector.
    static constexpr int kClaimWaitMs = 30000;

    // `data_folder` is the profile's folder; the socket lives in `socket_folder`, which
    // only this user may enter (the runtime folder).
    SingleInstance(QString data_folder, QString socket_folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    Claim claim(QString& error);

    // Takes no more requests (the program is ending); the lock is held until destruction,
    // so a copy started meanwhile waits for it and then starts in full.
    void stop_serving();

    // The socket's full path (for tests and messages).
    QString socket_path() const;

Q_SIGNALS:
    // A later copy asked for the window (on this object's thread).
    void activationRequested();

private:
    bool listen(QString& error);
    // True when a copy listening on the socket took the request and answered.
    bool hand_over() const;
    void serve_next();

    QString data_folder_;
    QString socket_folder_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace orvane::shell
