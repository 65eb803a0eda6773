#include "shell/bridge.hpp"

#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <exception>
#include <memory>

#include "core/args.hpp"
#include "core/dispatcher.hpp"
#include "core/host_permissions.hpp"
#include "core/messages.hpp"
#include "shell/host_operations.hpp"
#include "shell/scheme_handler.hpp"
#include "shell/utf8_text.hpp"

namespace orvane::shell {

HostBridge::HostBridge(const core::Dispatcher& dispatcher, HostOperations& operations, QObject* parent)
    : QObject(parent), dispatcher_(dispatcher), operations_(operations), runner_(dispatcher) {}

HostBridge::~HostBridge() = default;

bool HostBridge::wait_for_tasks(int msecs) { return runner_.wait_for_done(std::chrono::milliseconds(msecs)); }

bool HostBridge::page_is_own() const { return page_address_ && is_own_origin(page_address_()); }

void HostBridge::eventsHandled() {
    if (page_is_own() && on_events_handled_) on_events_handled_();
}

void HostBridge::invoke(double id, const QString& name, const QString& payloadJson) {
    if (!page_is_own()) {
        Q_EMIT reply(id, false, from_utf8(core::msg_not_allowed(to_utf8(name))));
        return;
    }
    std::string name_utf8 = to_utf8(name);
    // Not even copied when far too large; the exact bound, in UTF-8 bytes, is held where
    // the payload is read.
    if (core::exceeds_payload_limit(static_cast<std::size_t>(payloadJson.size()))) {
        Q_EMIT reply(id, false, from_utf8(core::msg_payload_too_large(name_utf8)));
        return;
    }
    std::string payload = to_utf8(payloadJson);

    if (core::is_host_operation(name_utf8)) {
        if (!HostOperations::is_listed(name_utf8)) {
            Q_EMIT reply(id, false, from_utf8(core::msg_not_allowed(name_utf8)));
            return;
        }
        // Dialogs and the secret store answer later; the guard keeps it to one reply.
        auto answered = std::make_shared<bool>(false);
        QPointer<HostBridge> self(this);
        operations_.call(name_utf8, payload, [self, id, answered](bool ok, const QString& text) {
            if (*answered || !self) return;
            *answered = true;
            Q_EMIT self->reply(id, ok, text);
        });
        return;
    }

    // The runner's workers are drained before this object goes (wait_for_tasks), so the
    // outcome may be posted to it.
    QPointer<HostBridge> self(this);
    const bool known = runner_.submit(name_utf8, std::move(payload), [self, id](core::CallOutcome outcome) {
        QString text = from_utf8(outcome.text);
        const bool ok = outcome.ok;
        QMetaObject::invokeMethod(
            self.data(),
            [self, id, ok, text = std::move(text)]() {
                if (!self) return;
                if (self->before_answer_) self->before_answer_();
                Q_EMIT self->reply(id, ok, text);
            },
            Qt::QueuedConnection);
    });
    if (!known) Q_EMIT reply(id, false, from_utf8(core::msg_command_not_found(name_utf8)));
}

}  // namespace orvane::shell
