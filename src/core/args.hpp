#pragma once
// Taking a command's arguments from the page's payload: each argument by its key among
// the members of the payload object, decoded into its type. A failure answers the full
// refusal text of the call, with the JSON reader's detail.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/messages.hpp"

namespace orvane::core {

// True when a payload of `size` bytes (or UTF-16 units, which are never more than its
// UTF-8 bytes) is over PAYLOAD_SIZE_LIMIT and so is refused unread.
inline bool exceeds_payload_limit(std::size_t size) { return size > PAYLOAD_SIZE_LIMIT; }

// The page's payload, read as JSON: the value, or why it could not be read.
struct ReadPayload {
    std::optional<Payload> value;
    bool too_large = false;   // not read at all: exceeds_payload_limit
    std::string reader_text;  // otherwise, the JSON reader's own words (without its "[json...]" tag)
};
ReadPayload read_payload(std::string_view json);

// The value of one argument, or the text that refuses the call.
template <class T>
struct Taken {
    std::optional<T> value;
    std::string refusal;
    explicit operator bool() const { return value.has_value(); }
};

// The member `key` of `payload`; nullptr when the payload is no object or lacks it.
const Payload* find_member(const Payload& payload, std::string_view key);

// How the JSON reader names a value it did not expect: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_unexpected(const Payload& value);

// "invalid type: " + describe_unexpected(found) + ", expected " + expected.
std::string invalid_type(const Payload& found, std::string_view expected);

// Decoders of single values: each fills `out` and answers std::nullopt, or answers the
// detail of the failure.
std::optional<std::string> decode_string(const Payload& value, std::string& out);
std::optional<std::string> decode_string_list(const Payload& value, std::vector<std::string>& out);
// null gives an empty optional; a string gives its text.
std::optional<std::string> decode_optional_string(const Payload& value, std::optional<std::string>& out);
std::optional<std::string> decode_bool(const Payload& value, bool& out);
// null gives an empty optional; a boolean gives its value.
std::optional<std::string> decode_optional_bool(const Payload& value, std::optional<bool>& out);
// The id the event subscription answered: an integer that is not negative.
std::optional<std::string> decode_listener_id(const Payload& value, std::uint64_t& out);

// Takes the argument `key` of `command` with `decode` (one of the decoders above, or a
// record's own).
template <class T, class Decode>
Taken<T> take_argument(const Payload& payload, std::string_view key, std::string_view command, Decode decode);

// The same for an argument the call may leave out: a payload without `key` gives T's
// empty value (an empty optional, an empty list) instead of a refusal.
template <class T, class Decode>
Taken<T> take_optional_argument(const Payload& payload, std::string_view key, std::string_view command, Decode decode);

Taken<std::string> take_string(const Payload& payload, std::string_view key, std::string_view command);
Taken<std::vector<std::string>> take_string_list(const Payload& payload, std::string_view key,
                                                 std::string_view command);

// The refusal text for a payload that lacks `key`.
std::string missing_key_refusal(std::string_view key, std::string_view command);

template <class T, class Decode>
Taken<T> take_argument(const Payload& payload, std::string_view key, std::string_view command, Decode decode) {
    Taken<T> taken;
    const Payload* member = find_member(payload, key);
    if (!member) {
        taken.refusal = missing_key_refusal(key, command);
        return taken;
    }
    T value{};
    if (std::optional<std::string> detail = decode(*member, value)) {
        taken.refusal = msg_invalid_args(key, command, *detail);
        return taken;
    }
    taken.value = std::move(value);
    return taken;
}

template <class T, class Decode>
Taken<T> take_optional_argument(const Payload& payload, std::string_view key, std::string_view command, Decode decode) {
    if (!find_member(payload, key)) return Taken<T>{T{}, {}};
    return take_argument<T>(payload, key, command, decode);
}

}  // namespace orvane::core
