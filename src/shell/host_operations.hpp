#pragma once
// The page's host operations ("plugin:<facility>|<operation>"): event subscription,
// dialogs, the opener, saving a file, the two secrets. Runs on the window's thread.

#include <QObject>
#include <QString>

#include <functional>
#include <string>

#include "core/json.hpp"

namespace orvane::core {
class EventListeners;
}

namespace orvane::shell {

class Dialogs;
class Opener;
class SecretStore;

class HostOperations : public QObject {
    Q_OBJECT
public:
    // ok=true: `text` is the answer's JSON text; ok=false: the refusal or error text.
    using Reply = std::function<void(bool ok, const QString& text)>;

    HostOperations(core::EventListeners& events, Dialogs& dialogs, Opener& opener, SecretStore& secrets,
                   QObject* parent = nullptr);

    // `name` is on the permission list. Answers through `reply`, exactly once, now or
    // when the dialog or the secret store is done.
    void call(const QString& name, const QString& payload_json, const Reply& reply);

    // Told of each event name the page has just subscribed to (after the answer).
    void set_on_listen(std::function<void(const std::string& event)> step) { on_listen_ = std::move(step); }

private:
    void listen(const core::Payload& payload, const Reply& reply);
    void unlisten(const core::Payload& payload, const Reply& reply);
    void open_dialog(const core::Payload& payload, const Reply& reply);
    void save_dialog(const core::Payload& payload, const Reply& reply);
    void message(const core::Payload& payload, const Reply& reply);
    void open_url(const core::Payload& payload, const Reply& reply);
    void save_file(const core::Payload& payload, const Reply& reply);
    void secret_get(const core::Payload& payload, const Reply& reply);
    void secret_set(const core::Payload& payload, const Reply& reply);

    core::EventListeners& events_;
    Dialogs& dialogs_;
    Opener& opener_;
    SecretStore& secrets_;
    QString current_;  // the operation being decoded, for error texts
    std::function<void(const std::string&)> on_listen_;
};

}  // namespace orvane::shell
