// The three server commands as the dispatcher calls them.

#include "core/args.hpp"
#include "core/commands.hpp"
#include "core/server_process.hpp"

namespace orvane::core {

CallOutcome handle_start_process(const Payload& payload, const CommandContext& context) {
    // A params that fails to decode gives a refusal rather than a JSON answer; a start that fails
    // still answers JSON with success false.
    Taken<StartParams> params = take_argument<StartParams>(payload, "params", "start_process", decode_start_params);
    if (!params) return refuse(std::move(params.refusal));
    return answer_json(to_json(context.state.start(*params.value, context.events)));
}

CallOutcome handle_stop_process(const Payload&, const CommandContext& context) {
    // The payload is ignored; with no server held, the stop still answers success.
    return answer_json(to_json(context.state.stop(context.events)));
}

CallOutcome handle_is_running(const Payload&, const CommandContext& context) {
    // The answer is a bare JSON boolean.
    return answer_json(Json(context.state.is_running()));
}

}  // namespace orvane::core
