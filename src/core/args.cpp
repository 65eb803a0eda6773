/*
 * Decodes a call's arguments from the page's JSON payload. read_payload parses the text or records
 * why it could not, after a size check. find_member picks an argument by key, and the decoders
 * check each value's type. On a mismatch they answer a detail built by describe_unexpected and
 * invalid_type, in the JSON reader's own wording. take_string and take_string_list pass those
 * decoders to take_argument, which wraps a missing key or a bad detail into the call's full
 * refusal text.
 */
#include "core/args.hpp"

#include <cstdio>

namespace orvane::core {
namespace {

// A text as the JSON reader quotes it: in double quotes, with \" \\ \t \r \n \0 and
// \u{..} for the other control characters.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\0': out += "\\0"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escape[16];
                std::snprintf(escape, sizeof escape, "\\u{%x}", byte);
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

// A floating-point number always shows a decimal point ("1.0", not "1").
std::string float_text(const Payload& value) {
    std::string text = value.dump();
    // Text that already has a point, an exponent or an 'n' (as in a non-finite value's text) is
    // left alone; "2" becomes "2.0", while "1e+20" stays.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

const Payload* find_member(const Payload& payload, std::string_view key) {
    // A payload that is not an object, such as an array or null, has no members, so every argument
    // is then reported missing.
    if (!payload.is_object()) return nullptr;
    const auto it = payload.find(key);
    return it == payload.end() ? nullptr : &*it;
}

std::string describe_unexpected(const Payload& value) {
    switch (value.type()) {
    case Payload::value_t::null: return "null";
    case Payload::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    // Signed and unsigned integers are named the same way, for example "integer `5`".
    case Payload::value_t::number_integer:
    case Payload::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Payload::value_t::number_float: return "floating point `" + float_text(value) + "`";
    case Payload::value_t::string: return "string " + quoted(value.get_ref<const std::string&>());
    case Payload::value_t::array: return "sequence";
    case Payload::value_t::object: return "map";
    case Payload::value_t::binary: return "byte array";
    case Payload::value_t::discarded: return "unit value";
    }
    // Reached only for a type value outside the cases listed above.
    return "unit value";
}

std::string invalid_type(const Payload& found, std::string_view expected) {
    return concat({MSG_INVALID_TYPE, describe_unexpected(found), MSG_EXPECTED, expected});
}

std::optional<std::string> decode_string(const Payload& value, std::string& out) {
    // On failure `out` is left untouched.
    if (!value.is_string()) return invalid_type(value, EXPECTED_STRING);
    out = value.get<std::string>();
    return std::nullopt;
}

std::optional<std::string> decode_string_list(const Payload& value, std::vector<std::string>& out) {
    // Elements are collected into a local list that replaces `out` only when every element
    // decodes; otherwise the detail of the first non-string element is returned.
    if (!value.is_array()) return invalid_type(value, EXPECTED_SEQUENCE);
    std::vector<std::string> list;
    list.reserve(value.size());
    for (const Payload& element : value) {
        std::string text;
        if (auto detail = decode_string(element, text)) return detail;
        list.push_back(std::move(text));
    }
    out = std::move(list);
    return std::nullopt;
}

std::optional<std::string> decode_optional_string(const Payload& value, std::optional<std::string>& out) {
    if (value.is_null()) {
        out.reset();
        return std::nullopt;
    }
    std::string text;
    if (auto detail = decode_string(value, text)) return detail;
    out = std::move(text);
    return std::nullopt;
}

std::optional<std::string> decode_bool(const Payload& value, bool& out) {
    if (!value.is_boolean()) return invalid_type(value, EXPECTED_BOOLEAN);
    out = value.get<bool>();
    return std::nullopt;
}

std::optional<std::string> decode_optional_bool(const Payload& value, std::optional<bool>& out) {
    if (value.is_null()) {
        out.reset();
        return std::nullopt;
    }
    bool flag = false;
    if (auto detail = decode_bool(value, flag)) return detail;
    out = flag;
    return std::nullopt;
}

std::optional<std::string> decode_listener_id(const Payload& value, std::uint64_t& out) {
    // A float such as 3.0 is refused here as a wrong type, while a negative integer is refused
    // below as a wrong value: -1 gives the invalid-value text with "integer `-1`".
    if (!value.is_number_integer()) return invalid_type(value, EXPECTED_LISTENER_ID);
    // The unsigned check comes first so that values above the signed range are never read as
    // int64_t.
    if (!value.is_number_unsigned() && value.get<std::int64_t>() < 0) {
        return concat({MSG_INVALID_VALUE, describe_unexpected(value), MSG_EXPECTED, EXPECTED_LISTENER_ID});
    }
    out = value.get<std::uint64_t>();
    return std::nullopt;
}

ReadPayload read_payload(std::string_view json) {
    ReadPayload read;
    // An oversized payload is not parsed at all: value stays empty and only too_large is set.
    if (exceeds_payload_limit(json.size())) {
        read.too_large = true;
        return read;
    }
    try {
        read.value = Payload::parse(json);
    } catch (const Payload::exception& error) {
        std::string_view what = error.what();
        // A message that starts with a bracketed tag loses everything up to and including its "]
        // "; without that closing mark the message is kept whole.
        if (!what.empty() && what.front() == '[') {
            const std::size_t end = what.find("] ");
            if (end != std::string_view::npos) what.remove_prefix(end + 2);
        }
        read.reader_text = std::string(what);
    }
    return read;
}

std::string missing_key_refusal(std::string_view key, std::string_view command) {
    // The missing-key detail becomes the third part of the same wrapper that decode failures use,
    // so both kinds of refusal share one form.
    return msg_invalid_args(key, command, msg_missing_key(command, key));
}

Taken<std::string> take_string(const Payload& payload, std::string_view key, std::string_view command) {
    return take_argument<std::string>(payload, key, command, decode_string);
}

Taken<std::vector<std::string>> take_string_list(const Payload& payload, std::string_view key,
                                                 std::string_view command) {
    return take_argument<std::vector<std::string>>(payload, key, command, decode_string_list);
}

}  // namespace orvane::core
