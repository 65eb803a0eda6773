#pragma once
// The two secret option values (api_key, hf_token) in the system's secret store.
// Never kept anywhere else and never written to any output. get and set are virtual so
// that the host operations can be tried without the system's store.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvane::shell {

class SecretStore : public QObject {
    Q_OBJECT
public:
    // ok=false: `error` says why (an unknown id, or "Secret store unavailable: ...").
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
    QString service_;
};

}  // namespace orvane::shell
