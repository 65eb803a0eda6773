#pragma once
#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orvane::core {
// Members keep the order in which the records write them.
using Json = nlohmann::ordered_json;
// What the page sends: read into a type whose member lookup does not grow with the count
// of members (the ordered type looks keys up one by one), so that a payload of many keys
// costs no more than its size.
using Payload = nlohmann::json;

// The JSON text of `value`, compact. Text that is not valid UTF-8 (a line of output may
// carry any bytes) is written with U+FFFD in place of each bad byte instead of failing.
inline std::string json_text_lossy(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The value, or null when there is none.
template <class T>
Json or_null(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// A finite number, or null: JSON has no NaN or infinity.
inline Json finite_or_null(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }
inline Json finite_or_null(const std::optional<double>& value) {
    return value ? finite_or_null(*value) : Json(nullptr);
}

}  // namespace orvane::core
