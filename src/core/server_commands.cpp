// The three server commands as the dispatcher calls them.

#include "core/args.hpp"
#include "core/commands.hpp"
#include "core/server_process.hpp"

namespace orvane::core {

CallOutcome handle_start_process(const Payload& payload, const CommandContext& context) {
    Taken<StartParams> params = take_argument<StartParams>(payload, "params", "start_process", decode_start_params);
    if (!params) return refuse(std::move(params.refusal));
    return answer_json(to_json(start_process(context.events, context.state, *params.value)));
}

CallOutcome handle_stop_process(const Payload&, const CommandContext& context) {
    return answer_json(to_json(stop_process(context.events, context.state)));
}

CallOutcome handle_is_running(const Payload&, const CommandContext& context) {
    return answer_json(Json(is_running(context.state)));
}

}  // namespace orvane::core
