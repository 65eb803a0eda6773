/*
 * Dispatches the page's named host operations: call looks the name up in a fixed table, reads the
 * payload text into a JSON object and hands it to that entry's run function. Each run instance
 * decodes the payload into its own argument struct through the matching decode overload; a refusal
 * replies false with its text, otherwise the handler acts on the shared HostFacilities and
 * replies. Handlers that open a dialog or reach the secret store reply later from a callback
 * holding a copy of the Reply, so the answer can come after call has returned. is_listed reads the
 * same table, so a name passes it exactly when call would dispatch it.
 */
#include "shell/host_operations.hpp"

#include <QStringList>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "core/args.hpp"
#include "core/dialog_filters.hpp"
#include "core/event_queue.hpp"
#include "core/messages.hpp"
#include "shell/dialogs.hpp"
#include "shell/opener.hpp"
#include "shell/save_file.hpp"
#include "shell/secrets.hpp"
#include "shell/settings_file.hpp"
#include "shell/utf8_text.hpp"

namespace orvane::shell {

namespace {

using core::Json;
using core::Payload;
using Reply = HostOperations::Reply;

// Serialises the value with core::json_text_lossy and turns that UTF-8 text into a QString for the
// reply.
QString json_text(const Json& value) { return from_utf8(core::json_text_lossy(value)); }

QString json_text_or_null(const std::optional<QString>& path) {
    // A chosen path becomes a JSON string, e.g. /tmp/a.txt gives "/tmp/a.txt" with its quotes; a
    // cancelled dialog or an absent value gives the bare text null.
    return path ? json_text(Json(to_utf8(*path))) : QStringLiteral("null");
}

// Moves a taken argument into `out`; false, with the refusal text, when it was refused.
template <class T>
bool take_into(core::Taken<T> taken, T& out, std::string& refusal) {
    // A refused Taken leaves out untouched, so the field keeps its default (UnlistenArgs::id stays
    // 0); the decode functions chain these calls with &&, so decoding stops at the first refusal.
    if (!taken) {
        refusal = std::move(taken.refusal);
        return false;
    }
    out = std::move(*taken.value);
    return true;
}

bool take_text(const Payload& payload, std::string_view key, std::string_view operation, std::string& out,
               std::string& refusal) {
    return take_into(core::take_string(payload, key, operation), out, refusal);
}

// An absent or null text is none.
bool take_optional_text(const Payload& payload, std::string_view key, std::string_view operation,
                        std::optional<std::string>& out, std::string& refusal) {
    // take_optional_argument with decode_optional_string does the per-key decoding; this wrapper
    // only adapts it to the bool-and-refusal-text convention.
    return take_into(
        core::take_optional_argument<std::optional<std::string>>(payload, key, operation, core::decode_optional_string),
        out, refusal);
}

// The dialog's type list; an absent or null list is every file.
std::optional<std::string> decode_filters(const Payload& value, QStringList& out) {
    // dialog_name_filters fills entries or an error text; a failure returns that error as the
    // refusal and leaves out as it was.
    std::vector<std::string> entries;
    std::string error;
    if (!core::dialog_name_filters(value, entries, error)) return error;
    // Cleared only after success, so a refused list never leaves a half-filled QStringList.
    out.clear();
    for (const std::string& entry : entries) out << from_utf8(entry);
    return std::nullopt;
}

bool take_filters(const Payload& payload, std::string_view operation, QStringList& out, std::string& refusal) {
    // Every operation with a type list reads it from the same key, "filters".
    return take_into(core::take_optional_argument<QStringList>(payload, "filters", operation, decode_filters), out,
                     refusal);
}

// Each operation's arguments, its decoding (false with the refusal text), and its handler.

struct ListenArgs {
    std::string event;
};
bool decode(const Payload& payload, std::string_view operation, ListenArgs& args, std::string& refusal) {
    return take_text(payload, "event", operation, args.event, refusal);
}
void listen(HostFacilities& facilities, const ListenArgs& args, const Reply& reply) {
    // The reply carries the listener id from events.listen as JSON; the page sends that id back as
    // eventId to unlisten.
    reply(true, json_text(Json(facilities.events.listen(args.event))));
    // on_listen runs after the reply, so the page already holds its id when the host reacts to the
    // new subscription; an unset hook is skipped.
    if (facilities.on_listen) facilities.on_listen(args.event);
}

struct UnlistenArgs {
    std::string event;
    std::uint64_t id = 0;
};
bool decode(const Payload& payload, std::string_view operation, UnlistenArgs& args, std::string& refusal) {
    // Both the event name and the numeric eventId are required; the id is only read once the name
    // was taken.
    return take_text(payload, "event", operation, args.event, refusal) &&
           take_into(core::take_argument<std::uint64_t>(payload, "eventId", operation, core::decode_listener_id),
                     args.id, refusal);
}
void unlisten(HostFacilities& facilities, const UnlistenArgs& args, const Reply& reply) {
    // The reply is null whatever unlisten found; nothing from it is reported.
    facilities.events.unlisten(args.event, args.id);
    reply(true, QStringLiteral("null"));
}

struct OpenDialogArgs {
    std::optional<bool> directory;
    QStringList filters;  // not read for a folder
};
bool decode(const Payload& payload, std::string_view operation, OpenDialogArgs& args, std::string& refusal) {
    if (!take_into(core::take_optional_argument<std::optional<bool>>(payload, "directory", operation,
                                                                     core::decode_optional_bool),
                   args.directory, refusal)) {
        return false;
    }
    // A folder request short-circuits before filters is read, so a malformed filters value is not
    // refused then; when directory is absent, null or false the filters are decoded.
    return args.directory.value_or(false) || take_filters(payload, operation, args.filters, refusal);
}
void open_dialog(HostFacilities& facilities, const OpenDialogArgs& args, const Reply& reply) {
    // The lambda copies reply because the dialog may answer after call has returned.
    auto done = [reply](const std::optional<QString>& path) { reply(true, json_text_or_null(path)); };
    if (args.directory.value_or(false)) {
        facilities.dialogs.open_folder(done);
    } else {
        facilities.dialogs.open_file(args.filters, done);
    }
}

struct SaveDialogArgs {
    std::optional<std::string> default_path;
    QStringList filters;
};
bool decode(const Payload& payload, std::string_view operation, SaveDialogArgs& args, std::string& refusal) {
    return take_optional_text(payload, "defaultPath", operation, args.default_path, refusal) &&
           take_filters(payload, operation, args.filters, refusal);
}
void save_dialog(HostFacilities& facilities, const SaveDialogArgs& args, const Reply& reply) {
    // An absent defaultPath reaches the dialog as an empty string.
    facilities.dialogs.save(from_utf8(args.default_path.value_or("")), args.filters,
                            [reply](const std::optional<QString>& path) { reply(true, json_text_or_null(path)); });
}

struct MessageArgs {
    std::string message;
    std::optional<std::string> title;
    std::optional<std::string> kind;
};
bool decode(const Payload& payload, std::string_view operation, MessageArgs& args, std::string& refusal) {
    return take_text(payload, "message", operation, args.message, refusal) &&
           take_optional_text(payload, "title", operation, args.title, refusal) &&
           take_optional_text(payload, "kind", operation, args.kind, refusal);
}
void message(HostFacilities& facilities, const MessageArgs& args, const Reply& reply) {
    // A missing title or kind is passed as an empty string; the reply is null as soon as message
    // returns.
    facilities.dialogs.message(from_utf8(args.message), from_utf8(args.title.value_or("")),
                               from_utf8(args.kind.value_or("")));
    reply(true, QStringLiteral("null"));
}

struct OpenUrlArgs {
    std::string url;
};
bool decode(const Payload& payload, std::string_view operation, OpenUrlArgs& args, std::string& refusal) {
    return take_text(payload, "url", operation, args.url, refusal);
}
void open_url(HostFacilities& facilities, const OpenUrlArgs& args, const Reply& reply) {
    // Replies the JSON literal true or false from the opener's result; a failed open is still an
    // ok answer, not a refusal.
    reply(true, facilities.opener.open(from_utf8(args.url)) ? QStringLiteral("true") : QStringLiteral("false"));
}

struct SaveFileArgs {
    std::optional<std::string> default_path;
    std::string content;  // the bytes to write, exactly: UTF-8 as the payload carries it, no byte-order mark
    QStringList filters;
};
bool decode(const Payload& payload, std::string_view operation, SaveFileArgs& args, std::string& refusal) {
    return take_optional_text(payload, "defaultPath", operation, args.default_path, refusal) &&
           take_text(payload, "content", operation, args.content, refusal) &&
           take_filters(payload, operation, args.filters, refusal);
}
void save_file(HostFacilities& facilities, const SaveFileArgs& args, const Reply& reply) {
    // Copies content now so the callback owns the bytes after args is gone; the explicit size
    // keeps any embedded NUL bytes.
    QByteArray bytes(args.content.data(), static_cast<qsizetype>(args.content.size()));
    Dialogs& dialogs = facilities.dialogs;
    dialogs.save(from_utf8(args.default_path.value_or("")), args.filters,
                 [reply, bytes, &dialogs](const std::optional<QString>& path) {
                     if (!path) {
                         // Cancelling the dialog is a success with null, not an error.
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
                     // Success answers with the path actually written, which may differ from
                     // defaultPath.
                     reply(true, json_text_or_null(path));
                 });
}

struct SecretGetArgs {
    std::string id;
};
bool decode(const Payload& payload, std::string_view operation, SecretGetArgs& args, std::string& refusal) {
    return take_text(payload, "id", operation, args.id, refusal);
}
void secret_get(HostFacilities& facilities, const SecretGetArgs& args, const Reply& reply) {
    // The store answers through the callback; a failure forwards its error text as the refusal, a
    // success sends the value, or null when result.value is empty.
    facilities.secrets.get(from_utf8(args.id), [reply](const SecretStore::Result& result) {
        if (!result.ok) {
            reply(false, result.error);
            return;
        }
        reply(true, json_text_or_null(result.value));
    });
}

struct SecretSetArgs {
    std::string id;
    std::optional<std::string> value;  // none or empty removes the secret
};
bool decode(const Payload& payload, std::string_view operation, SecretSetArgs& args, std::string& refusal) {
    return take_text(payload, "id", operation, args.id, refusal) &&
           take_optional_text(payload, "value", operation, args.value, refusal);
}
void secret_set(HostFacilities& facilities, const SecretSetArgs& args, const Reply& reply) {
    // None and an empty text both reach the store as an empty QString.
    facilities.secrets.set(from_utf8(args.id), from_utf8(args.value.value_or("")),
                           [reply](const SecretStore::Result& result) {
                               // A failure passes result.error through; success answers null.
                               reply(result.ok, result.ok ? QStringLiteral("null") : result.error);
                           });
}

struct SettingsKeepArgs {
    SettingsFile::Entries entries;
};
// A JSON object of texts, in its members' order.
std::optional<std::string> decode_text_map(const Payload& value, SettingsFile::Entries& out) {
    // Example: {"a":"x","b":"y"} gives entries (a,x),(b,y); {"a":1} is refused with
    // EXPECTED_STRING and [1] with EXPECTED_TEXT_MAP.
    if (!value.is_object()) return core::invalid_type(value, core::EXPECTED_TEXT_MAP);
    // Cleared first, so entries from an earlier use of out do not remain.
    out.clear();
    for (const auto& [name, text] : value.items()) {
        if (!text.is_string()) return core::invalid_type(text, core::EXPECTED_STRING);
        out.emplace_back(name, text.get<std::string>());
    }
    return std::nullopt;
}
bool decode(const Payload& payload, std::string_view operation, SettingsKeepArgs& args, std::string& refusal) {
    return take_into(core::take_argument<SettingsFile::Entries>(payload, "entries", operation, decode_text_map),
                     args.entries, refusal);
}
void settings_keep(HostFacilities& facilities, const SettingsKeepArgs& args, const Reply& reply) {
    // Preset to MSG_SETTINGS_NOT_KEPT so both a missing SettingsFile and a keep that fails without
    // setting its own text answer with it.
    std::string refusal = MSG_SETTINGS_NOT_KEPT;
    // settings is null until set_settings gives one.
    if (!facilities.settings || !facilities.settings->keep(args.entries, refusal)) {
        reply(false, from_utf8(refusal));
        return;
    }
    reply(true, QStringLiteral("null"));
}

// Decodes the arguments, then hands them to the handler; a refusal answers at once.
using Run = void (*)(HostFacilities&, const Payload&, std::string_view operation, const Reply&);

// Each table entry instantiates this template; decode is chosen by overload on Args, so a new
// operation needs an Args struct, a decode overload and a handler.
template <class Args, void (*Handle)(HostFacilities&, const Args&, const Reply&)>
void run(HostFacilities& facilities, const Payload& payload, std::string_view operation, const Reply& reply) {
    Args args;
    std::string refusal;
    // A refusal answers at once and the handler never runs.
    if (!decode(payload, operation, args, refusal)) {
        reply(false, from_utf8(refusal));
        return;
    }
    Handle(facilities, args, reply);
}

struct Operation {
    std::string_view name;
    Run run;
};

// Every host operation the page may call; any other is refused.
constexpr Operation OPERATIONS[] = {
    {"plugin:event|listen", run<ListenArgs, listen>},
    {"plugin:event|unlisten", run<UnlistenArgs, unlisten>},
    {"plugin:dialog|open", run<OpenDialogArgs, open_dialog>},
    {"plugin:dialog|save", run<SaveDialogArgs, save_dialog>},
    {"plugin:dialog|message", run<MessageArgs, message>},
    {"plugin:opener|open_url", run<OpenUrlArgs, open_url>},
    {"plugin:orvane|save_file", run<SaveFileArgs, save_file>},
    {"plugin:orvane|secret_get", run<SecretGetArgs, secret_get>},
    {"plugin:orvane|secret_set", run<SecretSetArgs, secret_set>},
    {"plugin:orvane|settings_keep", run<SettingsKeepArgs, settings_keep>},
};

// Linear scan of the ten entries by exact string_view comparison; the first match is returned.
const Operation* find_operation(std::string_view name) {
    for (const Operation& operation : OPERATIONS) {
        if (operation.name == name) return &operation;
    }
    return nullptr;
}

}  // namespace

// settings starts null and on_listen empty; set_settings and set_on_listen fill them later.
HostOperations::HostOperations(core::EventListeners& events, Dialogs& dialogs, Opener& opener, SecretStore& secrets,
                               QObject* parent)
    : QObject(parent), facilities_{events, dialogs, opener, secrets, nullptr, {}} {}

bool HostOperations::is_listed(std::string_view name) { return find_operation(name) != nullptr; }

void HostOperations::call(const std::string& name, const std::string& payload_json, const Reply& reply) {
    const Operation* operation = find_operation(name);
    if (!operation) {
        // Unknown names are refused before the payload is parsed.
        reply(false, from_utf8(core::msg_command_not_found(name)));
        return;
    }
    const core::ReadPayload read = core::read_payload(payload_json);
    // The checks run in order: too large, then unreadable, then not an object.
    if (read.too_large) {
        reply(false, from_utf8(core::msg_payload_too_large(name)));
        return;
    }
    if (!read.value || !read.value->is_object()) {
        // Readable JSON that is not an object, such as [1], gets MSG_PAYLOAD_NOT_OBJECT; text that
        // could not be read gets the reader's own text.
        const std::string_view detail = read.value ? core::MSG_PAYLOAD_NOT_OBJECT : read.reader_text;
        reply(false, from_utf8(core::msg_invalid_payload(name, detail)));
        return;
    }
    // Only exceptions thrown while decoding or starting the handler are caught; a dialog or store
    // callback that runs later is outside this try.
    try {
        operation->run(facilities_, *read.value, name, reply);
    } catch (const std::exception& fault) {
        reply(false, from_utf8(core::msg_command_failed(name, fault.what())));
    }
}

}  // namespace orvane::shell
