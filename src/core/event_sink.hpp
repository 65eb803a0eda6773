#pragma once
// Events leave the core through this interface; the shell implements it (and tests
// implement it with a recorder), so the core never sees a window.

#include <string_view>

#include "core/json.hpp"

namespace orvane::core {

class EventSink {
public:
    virtual ~EventSink() = default;
    // Delivers `payload` to every listener of `name`. Answers false when it could not;
    // senders ignore that. May be called from any thread; events of one sender arrive
    // in the order sent.
    virtual bool emit(std::string_view name, const Json& payload) = 0;
};

}  // namespace orvane::core
