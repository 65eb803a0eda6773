#pragma once
// The command table: the page's calls by name, their arguments taken from the JSON
// payload, their answers as JSON text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/event_sink.hpp"

namespace orvane::core {

class ServerProcessState;

// The end of one call: the answer's JSON text, or the refusal text.
struct CallOutcome {
    bool ok = false;
    std::string text;
};

// One matched call, ready to run on a worker thread. Takes the payload's JSON text.
using CommandTask = std::function<CallOutcome(const std::string& payload_json)>;

// Where a call runs. Quick calls (the server's control, the system figures) never wait
// behind long ones (help runs, disk scans), however many of those are under way.
enum class CommandLane { Quick, Long };

struct MatchedCommand {
    CommandTask task;
    CommandLane lane = CommandLane::Quick;
};

class Dispatcher {
public:
    Dispatcher(EventSink& events, ServerProcessState& state);

    // Matches `name` exactly against the table (byte for byte, case-sensitive), with the
    // lane the call belongs to. Cheap: safe on the window's thread. std::nullopt for a
    // name the table does not hold; the caller then refuses with msg_command_not_found.
    std::optional<MatchedCommand> match_with_lane(std::string_view name) const;

    // Where the commands send their events.
    EventSink& events() const { return events_; }

private:
    EventSink& events_;
    ServerProcessState& state_;
};

}  // namespace orvane::core
