#include "shell/bridge.hpp"

#include <QMetaObject>
#include <QWebEnginePage>

#include <algorithm>
#include <exception>
#include <memory>

#include "core/dispatcher.hpp"
#include "core/host_permissions.hpp"
#include "core/messages.hpp"
#include "shell/host_operations.hpp"
#include "shell/scheme_handler.hpp"

namespace orvane::shell {

namespace {

QString from_utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

HostBridge::HostBridge(const core::Dispatcher& dispatcher, HostOperations& operations, QObject* parent)
    : QObject(parent), dispatcher_(dispatcher), operations_(operations) {
    // Commands block their worker (process starts, disk walks, help runs): enough
    // workers that the page's overlapping calls never wait on each other.
    pool_.setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
}

HostBridge::~HostBridge() = default;

bool HostBridge::wait_for_tasks(int msecs) { return pool_.waitForDone(msecs); }

bool HostBridge::page_is_own() const {
    auto* page = qobject_cast<QWebEnginePage*>(page_.data());
    return page && is_own_origin(page->url());
}

void HostBridge::invoke(double id, const QString& name, const QString& payloadJson) {
    if (!page_is_own()) {
        Q_EMIT reply(id, false, from_utf8(core::host_operation_not_allowed(name.toStdString())));
        return;
    }
    const std::string name_utf8 = name.toUtf8().toStdString();

    if (core::is_host_operation(name_utf8)) {
        if (!core::is_host_operation_allowed(name_utf8)) {
            Q_EMIT reply(id, false, from_utf8(core::host_operation_not_allowed(name_utf8)));
            return;
        }
        // Dialogs and the secret store answer later; the guard keeps it to one reply.
        auto answered = std::make_shared<bool>(false);
        QPointer<HostBridge> self(this);
        operations_.call(name, payloadJson, [self, id, answered](bool ok, const QString& text) {
            if (*answered || !self) return;
            *answered = true;
            Q_EMIT self->reply(id, ok, text);
        });
        return;
    }

    std::optional<core::CommandTask> task = dispatcher_.match(name_utf8);
    if (!task) {
        Q_EMIT reply(id, false, from_utf8(core::command_not_found(name_utf8)));
        return;
    }
    std::string payload = payloadJson.toUtf8().toStdString();
    // The pool belongs to this object and is drained before it goes, so the task may
    // post its answer to it.
    pool_.start([this, id, task = std::move(*task), payload = std::move(payload), name_utf8]() {
        core::CallOutcome outcome;
        try {
            outcome = task(payload);
        } catch (const std::exception& error) {
            outcome = core::CallOutcome{false, core::msg_command_failed(name_utf8, error.what())};
        } catch (...) {
            outcome = core::CallOutcome{false, core::msg_command_failed(name_utf8, "unknown error")};
        }
        QString text = from_utf8(outcome.text);
        const bool ok = outcome.ok;
        QMetaObject::invokeMethod(
            this,
            [this, id, ok, text = std::move(text)]() {
                if (before_answer_) before_answer_();
                Q_EMIT reply(id, ok, text);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace orvane::shell
