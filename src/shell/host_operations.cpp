#include "shell/host_operations.hpp"

#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

#include "core/dialog_filters.hpp"
#include "core/event_queue.hpp"
#include "core/messages.hpp"
#include "shell/dialogs.hpp"
#include "shell/opener.hpp"
#include "shell/save_file.hpp"
#include "shell/secrets.hpp"

namespace orvane::shell {

namespace {

using core::Json;

// An argument the payload does not carry in the form the operation needs.
struct BadArgument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QString from_utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string to_utf8(const QString& text) { return text.toUtf8().toStdString(); }

QString json_text(const core::Json& value) {
    return from_utf8(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString json_text_or_null(const std::optional<QString>& path) {
    return path ? json_text(Json(to_utf8(*path))) : QStringLiteral("null");
}

class Args {
public:
    Args(const core::Payload& payload, const QString& operation) : payload_(payload), operation_(operation) {}

    std::string text(const char* key) const {
        const core::Payload& value = required(key);
        if (!value.is_string()) fail(key, "expected a text");
        return value.get<std::string>();
    }
    std::optional<std::string> optional_text(const char* key) const {
        if (!payload_.contains(key) || payload_[key].is_null()) return std::nullopt;
        return text(key);
    }
    bool optional_bool(const char* key, bool fallback) const {
        if (!payload_.contains(key) || payload_[key].is_null()) return fallback;
        if (!payload_[key].is_boolean()) fail(key, "expected a boolean");
        return payload_[key].get<bool>();
    }
    std::uint64_t id(const char* key) const {
        const core::Payload& value = required(key);
        if (!value.is_number_unsigned() && !value.is_number_integer()) fail(key, "expected a listener id");
        if (value.is_number_integer() && value.get<std::int64_t>() < 0) fail(key, "expected a listener id");
        return value.get<std::uint64_t>();
    }
    QStringList filters() const {
        const core::Payload none;
        const core::Payload& value = payload_.contains("filters") ? payload_["filters"] : none;
        std::vector<std::string> entries;
        std::string error;
        if (!core::dialog_name_filters(value, entries, error)) fail("filters", error.c_str());
        QStringList out;
        for (const std::string& entry : entries) out << from_utf8(entry);
        return out;
    }

private:
    const core::Payload& required(const char* key) const {
        if (!payload_.contains(key)) fail(key, core::msg_missing_key(to_utf8(operation_), key).c_str());
        return payload_[key];
    }
    [[noreturn]] void fail(const char* key, const char* detail) const {
        throw BadArgument(core::msg_invalid_args(key, to_utf8(operation_), detail));
    }
    const core::Payload& payload_;
    const QString& operation_;
};

}  // namespace

HostOperations::HostOperations(core::EventListeners& events, Dialogs& dialogs, Opener& opener, SecretStore& secrets,
                               QObject* parent)
    : QObject(parent), events_(events), dialogs_(dialogs), opener_(opener), secrets_(secrets) {}

void HostOperations::call(const QString& name, const QString& payload_json, const Reply& reply) {
    using Handler = void (HostOperations::*)(const core::Payload&, const Reply&);
    static const std::pair<const char*, Handler> table[] = {
        {"plugin:event|listen", &HostOperations::listen},
        {"plugin:event|unlisten", &HostOperations::unlisten},
        {"plugin:dialog|open", &HostOperations::open_dialog},
        {"plugin:dialog|save", &HostOperations::save_dialog},
        {"plugin:dialog|message", &HostOperations::message},
        {"plugin:opener|open_url", &HostOperations::open_url},
        {"plugin:orvane|save_file", &HostOperations::save_file},
        {"plugin:orvane|secret_get", &HostOperations::secret_get},
        {"plugin:orvane|secret_set", &HostOperations::secret_set},
    };
    Handler handler = nullptr;
    for (const auto& [operation, h] : table) {
        if (name == QLatin1String(operation)) handler = h;
    }
    if (!handler) {
        reply(false, QStringLiteral("Command ") + name + QStringLiteral(" not found"));
        return;
    }
    // Refused before anything is read: a payload this large is no call of the page's.
    if (payload_json.size() > static_cast<qsizetype>(core::PAYLOAD_SIZE_LIMIT)) {
        reply(false, from_utf8(core::msg_payload_too_large(name.toStdString())));
        return;
    }
    const QByteArray bytes = payload_json.toUtf8();
    if (static_cast<std::size_t>(bytes.size()) > core::PAYLOAD_SIZE_LIMIT) {
        reply(false, from_utf8(core::msg_payload_too_large(name.toStdString())));
        return;
    }
    core::Payload payload = core::Payload::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (payload.is_discarded() || !payload.is_object()) {
        reply(false, QStringLiteral("invalid args for command `") + name +
                         QStringLiteral("`: the payload is not a JSON object"));
        return;
    }
    current_ = name;
    try {
        (this->*handler)(payload, reply);
    } catch (const BadArgument& bad) {
        reply(false, QString::fromUtf8(bad.what()));
    } catch (const std::exception& other) {
        reply(false, from_utf8(core::msg_command_failed(name.toStdString(), other.what())));
    }
}

void HostOperations::listen(const core::Payload& payload, const Reply& reply) {
    const std::string event = Args(payload, current_).text("event");
    reply(true, json_text(Json(events_.listen(event))));
    if (on_listen_) on_listen_(event);
}

void HostOperations::unlisten(const core::Payload& payload, const Reply& reply) {
    const Args args(payload, current_);
    const std::string event = args.text("event");
    events_.unlisten(event, args.id("eventId"));
    reply(true, QStringLiteral("null"));
}

void HostOperations::open_dialog(const core::Payload& payload, const Reply& reply) {
    const Args args(payload, current_);
    const bool directory = args.optional_bool("directory", false);
    auto done = [reply](const std::optional<QString>& path) { reply(true, json_text_or_null(path)); };
    if (directory) {
        dialogs_.open_folder(done);
    } else {
        dialogs_.open_file(args.filters(), done);
    }
}

void HostOperations::save_dialog(const core::Payload& payload, const Reply& reply) {
    const Args args(payload, current_);
    const QString default_path = from_utf8(args.optional_text("defaultPath").value_or(""));
    dialogs_.save(default_path, args.filters(),
                  [reply](const std::optional<QString>& path) { reply(true, json_text_or_null(path)); });
}

void HostOperations::message(const core::Payload& payload, const Reply& reply) {
    const Args args(payload, current_);
    const QString text = from_utf8(args.text("message"));
    const QString title = from_utf8(args.optional_text("title").value_or(""));
    const QString kind = from_utf8(args.optional_text("kind").value_or(""));
    dialogs_.message(text, title, kind);
    reply(true, QStringLiteral("null"));
}

void HostOperations::open_url(const core::Payload& payload, const Reply& reply) {
    const QString url = from_utf8(Args(payload, current_).text("url"));
    reply(true, opener_.open(url) ? QStringLiteral("true") : QStringLiteral("false"));
}

void HostOperations::save_file(const core::Payload& payload, const Reply& reply) {
    const Args args(payload, current_);
    const QString default_path = from_utf8(args.optional_text("defaultPath").value_or(""));
    // The bytes to write, exactly: UTF-8 as the payload carries it, no byte-order mark.
    const std::string content = args.text("content");
    const QStringList filters = args.filters();
    QByteArray bytes(content.data(), static_cast<qsizetype>(content.size()));
    Dialogs& dialogs = dialogs_;
    dialogs_.save(default_path, filters, [reply, bytes, &dialogs](const std::optional<QString>& path) {
        if (!path) {
            reply(true, QStringLiteral("null"));
            return;
        }
        QString error;
        if (!write_file_whole(*path, bytes, error)) {
            // The user chose the place and must learn that nothing was saved there.
            dialogs.message(error, QString(), QStringLiteral("error"));
            reply(false, error);
            return;
        }
        reply(true, json_text_or_null(path));
    });
}

void HostOperations::secret_get(const core::Payload& payload, const Reply& reply) {
    const QString id = from_utf8(Args(payload, current_).text("id"));
    secrets_.get(id, [reply](const SecretStore::Result& result) {
        if (!result.ok) {
            reply(false, result.error);
            return;
        }
        reply(true, json_text_or_null(result.value));
    });
}

void HostOperations::secret_set(const core::Payload& payload, const Reply& reply) {
    const Args args(payload, current_);
    const QString id = from_utf8(args.text("id"));
    const QString value = from_utf8(args.optional_text("value").value_or(""));
    secrets_.set(id, value, [reply](const SecretStore::Result& result) {
        reply(result.ok, result.ok ? QStringLiteral("null") : result.error);
    });
}

}  // namespace orvane::shell
