// libFuzzer target: the command decoding of every command the page may call, with any
// payload text. Only commands that do nothing outside the process run their handler;
// the others stop at their argument decoding (a payload that decodes is answered without
// starting a program or walking the disk).
//
// Built only when asked: cmake -DORVANE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++, then
//   build-fuzz/tests/fuzz/command_decoding_fuzz -max_total_time=600

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/args.hpp"
#include "core/dispatcher.hpp"
#include "core/event_queue.hpp"
#include "core/server_process.hpp"
#include "core/server_records.hpp"

namespace {

class NullSink final : public orvane::core::EventSink {
public:
    bool emit(std::string_view, const orvane::core::Json&) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::core;
    static NullSink sink;
    static ServerProcessState state;
    static const Dispatcher dispatcher(sink, state);
    const std::string payload(reinterpret_cast<const char*>(data), size);

    // The dispatcher's own reading and refusals.
    (void)dispatcher.match_with_lane("is_running")->task(payload);
    (void)dispatcher.match_with_lane("extract_help");
    (void)read_payload(payload);

    // The decoders of the commands that would start programs or walk the disk.
    Payload parsed;
    try {
        parsed = Payload::parse(payload);
    } catch (const Payload::exception&) {
        return 0;
    }
    (void)take_argument<StartParams>(parsed, "params", "start_process", decode_start_params);
    (void)take_string(parsed, "binaryPath", "extract_help");
    (void)take_string_list(parsed, "customSearchDirs", "scan_assets");
    (void)move_secrets_to_environment(
        take_string_list(parsed, "args", "start_process").value.value_or(std::vector<std::string>{}));

    // The events' writer with whatever text came in.
    EventQueue queue;
    queue.listen("orvane:log");
    queue.push("orvane:log", Json{{"type", "stdout"}, {"text", payload}});
    (void)queue.take_batch(EVENT_BATCH_MAX_EVENTS, EVENT_BATCH_MAX_BYTES);
    return 0;
}
