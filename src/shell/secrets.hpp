#pragma once
// The two secret option values (api_key, hf_token) in the system's secret store.
// Never kept anywhere else and never written to any output. get and set are virtual so
// that the host operations can be tried without the system's store.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "shell/keyring_unlock.hpp"

namespace orvane::shell {

class SecretStore : public QObject {
    Q_OBJECT
public:
    // ok=false: `error` says why: an unknown id, MSG_SECRET_NO_STORE, MSG_SECRET_LOCKED, or
    // "Secret store unavailable: " and the store's own text.
    struct Result {
        bool ok = false;
        std::optional<QString> value;  // for get: the stored text, or none when absent
        QString error;
    };
    using Done = std::function<void(const Result&)>;

    SecretStore(QString service, QObject* parent = nullptr);

    static bool is_secret_id(const QString& id);

    // Each answers once through `done`, on this object's thread, when the store has.
    virtual void get(const QString& id, Done done);
    // The empty value removes the secret.
    virtual void set(const QString& id, const QString& value, Done done);

private:
    // Runs `job` once the keyring is ready; otherwise answers `done` with the reason.
    void when_ready(Done done, std::function<void(Done)> job);

    QString service_;
    KeyringUnlock unlock_;
};

}  // namespace orvane::shell
