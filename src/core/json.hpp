#pragma once
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

namespace orvane::core {
// Members keep the order in which the records write them.
using Json = nlohmann::ordered_json;
// What the page sends: read into a type whose member lookup does not grow with the count
// of members (the ordered type looks keys up one by one), so that a payload of many keys
// costs no more than its size.
using Payload = nlohmann::json;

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
