#pragma once
#include <nlohmann/json.hpp>

namespace orvane::core {
// Members keep the order in which the records write them.
using Json = nlohmann::ordered_json;
}  // namespace orvane::core
