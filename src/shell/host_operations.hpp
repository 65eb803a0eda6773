#pragma once
// The page's host operations ("plugin:<facility>|<operation>"): event subscription,
// dialogs, the opener, saving a file, the two secrets, keeping the page's settings. Runs on the window's thread.
//
// One table in host_operations.cpp names each operation, how its arguments are taken
// from the payload and what is done with them; the bridge's permission check and the
// dispatch both read it.

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

namespace orvane::core {
class EventListeners;
}

namespace orvane::shell {

class Dialogs;
class Opener;
class SecretStore;
class SettingsFile;

// What the host operations act on.
struct HostFacilities {
    core::EventListeners& events;
    Dialogs& dialogs;
    Opener& opener;
    SecretStore& secrets;
    SettingsFile* settings;  // none: the page's settings are not kept by the host
    // Told of each event name the page has just subscribed to (after the answer).
    std::function<void(const std::string& event)> on_listen;
};

class HostOperations : public QObject {
    Q_OBJECT
public:
    // ok=true: `text` is the answer's JSON text; ok=false: the refusal or error text.
    using Reply = std::function<void(bool ok, const QString& text)>;

    HostOperations(core::EventListeners& events, Dialogs& dialogs, Opener& opener, SecretStore& secrets,
                   QObject* parent = nullptr);

    // True when the table holds `name` exactly (byte for byte): the permission check.
    static bool is_listed(std::string_view name);

    // Answers through `reply`, exactly once, now or when the dialog or the secret store
    // is done. A name the table does not hold gets "Command <name> not found". Both
    // texts are UTF-8.
    void call(const std::string& name, const std::string& payload_json, const Reply& reply);

    void set_on_listen(std::function<void(const std::string& event)> step) { facilities_.on_listen = std::move(step); }
    void set_settings(SettingsFile* settings) { facilities_.settings = settings; }

private:
    HostFacilities facilities_;
};

}  // namespace orvane::shell
