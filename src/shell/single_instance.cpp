#include "shell/single_instance.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace orvane::shell {

namespace {

// A request is one short line; anything longer is not a copy of this program.
constexpr qint64 kRequestCap = 64;
// How long one exchange with the first copy may take before it counts as not answering
// (a later attempt follows until kClaimWaitMs): hang detectors, never a measure of speed.
constexpr int kExchangeMs = 5000;
// A connection that sends nothing is dropped after this long.
constexpr int kIdleConnectionMs = 10000;
constexpr int kRetryMs = 100;

QString folder_key(const QString& folder) {
    const QString canonical = QDir(folder).canonicalPath();
    const QByteArray digest = QCryptographicHash::hash((canonical.isEmpty() ? folder : canonical).toUtf8(),
                                                       QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(24));
}

}  // namespace

SingleInstance::SingleInstance(QString data_folder, QString socket_folder, QObject* parent)
    : QObject(parent), data_folder_(std::move(data_folder)), socket_folder_(std::move(socket_folder)) {}

SingleInstance::~SingleInstance() { stop_serving(); }

void SingleInstance::stop_serving() {
    if (server_) server_->close();
}

QString SingleInstance::socket_path() const {
    return QDir(socket_folder_).filePath(QStringLiteral("orvane-") + folder_key(data_folder_));
}

SingleInstance::Claim SingleInstance::claim(QString& error) {
    if (!QDir().mkpath(data_folder_)) {
        error = QStringLiteral("cannot make the profile folder ") + data_folder_;
        return Claim::NoLock;
    }
    lock_ = std::make_unique<QLockFile>(QDir(data_folder_).filePath(QStringLiteral("instance.lock")));
    // Only a lock whose process has ended is stale, however old it is.
    lock_->setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (lock_->tryLock(0)) {
            if (!listen(error)) return Claim::NoLock;
            return Claim::First;
        }
        if (lock_->error() != QLockFile::LockFailedError) {
            error = QStringLiteral("cannot lock ") + lock_->fileName();
            lock_.reset();
            return Claim::NoLock;
        }
        // Another copy holds the profile; it may still be starting (not listening yet)
        // or ending (no longer listening, the lock soon free).
        if (hand_over()) return Claim::Handed;
        if (waited.elapsed() > kClaimWaitMs) {
            qint64 pid = 0;
            QString host;
            QString app;
            lock_->getLockInfo(&pid, &host, &app);
            error =
                QStringLiteral("Orvane is already running with this profile (process %1) but does not answer").arg(pid);
            return Claim::NoAnswer;
        }
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::listen(QString& error) {
    const QString path = socket_path();
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket left by a copy that ended without cleaning up is stale.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        error = QStringLiteral("cannot listen on ") + path + QStringLiteral(": ") + server_->errorString();
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::serve_next);
    return true;
}

void SingleInstance::serve_next() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kIdleConnectionMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kRequestCap) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine()) return;
            const QByteArray line = socket->readLine(kRequestCap);
            if (line == kActivate) {
                Q_EMIT activationRequested();
                socket->write(kDone);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::hand_over() const {
    QLocalSocket socket;
    socket.connectToServer(socket_path());
    if (!socket.waitForConnected(kExchangeMs)) return false;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(kExchangeMs)) return false;
    QByteArray answer;
    while (answer.size() < static_cast<qsizetype>(std::strlen(kDone))) {
        if (!socket.waitForReadyRead(kExchangeMs)) return false;
        answer += socket.read(kRequestCap);
    }
    return answer == kDone;
}

}  // namespace orvane::shell
