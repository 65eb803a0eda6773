#pragma once
#include <nlohmann/json.hpp>

namespace orvane::core {
// Members keep the order in which the records write them.
using Json = nlohmann::ordered_json;
// What the page sends: read into a type whose member lookup does not grow with the count
// of members (the ordered type looks keys up one by one), so that a payload of many keys
// costs no more than its size.
using Payload = nlohmann::json;
}  // namespace orvane::core
