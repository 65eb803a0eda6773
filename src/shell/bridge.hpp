#pragma once
// The one object the page reaches over the web channel, published as "host": the page
// calls invoke(id, name, payloadJson) and gets exactly one reply(id, ok, text); core
// events arrive as events(batch), the JSON text of a list of [name, payload] pairs, and
// the page calls eventsHandled() once it has handled each batch.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

#include "core/command_runner.hpp"

namespace orvane::shell {

class HostOperations;

class HostBridge : public QObject {
    Q_OBJECT
public:
    HostBridge(const core::Dispatcher& dispatcher, HostOperations& operations, QObject* parent = nullptr);
    ~HostBridge() override;

    // Calls are served only while the page shown is the program's own: `address` answers
    // the address of the page the channel belongs to (an empty one once it is gone).
    void set_page_address(std::function<QUrl()> address) { page_address_ = std::move(address); }

    // Runs when the page says it has handled the last batch of events.
    void set_on_events_handled(std::function<void()> step) { on_events_handled_ = std::move(step); }

    // Runs on the window's thread right before a command's answer goes to the page.
    void set_before_answer(std::function<void()> step) { before_answer_ = std::move(step); }

    // Waits up to `msecs` for the command tasks under way; true when none is left.
    bool wait_for_tasks(int msecs);

public Q_SLOTS:
    void invoke(double id, const QString& name, const QString& payloadJson);
    // The page has handled the last events(batch); no reply.
    void eventsHandled();

Q_SIGNALS:
    void reply(double id, bool ok, const QString& text);
    void events(const QString& batch);

private:
    bool page_is_own() const;

    const core::Dispatcher& dispatcher_;
    HostOperations& operations_;
    std::function<QUrl()> page_address_;
    std::function<void()> before_answer_;
    std::function<void()> on_events_handled_;
    core::CommandRunner runner_;
};

}  // namespace orvane::shell
