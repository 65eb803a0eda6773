#pragma once
// The one object the page reaches over the web channel, published as "host": the page
// calls invoke(id, name, payloadJson) and gets exactly one reply(id, ok, text); core
// events arrive as events(batch), a list of [name, payload] pairs.

#include <QJsonArray>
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

    // Runs on the window's thread right before a command's answer goes to the page.
    void set_before_answer(std::function<void()> step) { before_answer_ = std::move(step); }

    // Waits up to `msecs` for the command tasks under way; true when none is left.
    bool wait_for_tasks(int msecs);

public Q_SLOTS:
    void invoke(double id, const QString& name, const QString& payloadJson);

Q_SIGNALS:
    void reply(double id, bool ok, const QString& text);
    void events(const QJsonArray& batch);

private:
    bool page_is_own() const;

    const core::Dispatcher& dispatcher_;
    HostOperations& operations_;
    std::function<QUrl()> page_address_;
    std::function<void()> before_answer_;
    core::CommandRunner runner_;
};

}  // namespace orvane::shell
