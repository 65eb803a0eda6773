// The records of the server commands: decoding "params", and the JSON of the answers
// and of the two events.

#include <gtest/gtest.h>

#include "core/server_events.hpp"
#include "core/server_records.hpp"

namespace orvane::core {
namespace {

// Gives the refusal text of decoding, or "decoded" when decode_start_params returns no detail,
// which is how it reports success; that marker cannot match any expected detail below.
std::string detail_of(const char* params_json) {
    StartParams params;
    const auto detail = decode_start_params(Payload::parse(params_json), params);
    return detail ? *detail : "decoded";
}

// The object form is read by member name and ignores unknown members such as "extra"; empty
// strings inside args are kept as arguments.
TEST(StartParamsDecoding, AcceptsTheObjectAndTheThreeElementArray) {
    StartParams params;
    ASSERT_FALSE(decode_start_params(
        Payload::parse(R"({"binaryPath":"/opt/llama-server","args":["-m","a b.gguf",""],"cwd":"/tmp","extra":5})"),
        params));
    EXPECT_EQ(params.binary_path, "/opt/llama-server");
    EXPECT_EQ(params.args, (std::vector<std::string>{"-m", "a b.gguf", ""}));
    EXPECT_EQ(params.cwd, std::optional<std::string>("/tmp"));

    StartParams from_array;
    // The array form is positional (binary path, args, cwd), and a null third element leaves cwd
    // without a value.
    ASSERT_FALSE(decode_start_params(Payload::parse(R"(["/opt/llama-server",["--port","8080"],null])"), from_array));
    EXPECT_EQ(from_array.binary_path, "/opt/llama-server");
    EXPECT_EQ(from_array.args, (std::vector<std::string>{"--port", "8080"}));
    EXPECT_FALSE(from_array.cwd);

    StartParams no_cwd;
    // A null cwd means no folder, while an empty string is kept as a present but empty one, so the
    // two stay distinct.
    ASSERT_FALSE(decode_start_params(Payload::parse(R"({"args":[],"binaryPath":"x","cwd":null})"), no_cwd));
    EXPECT_FALSE(no_cwd.cwd);
    ASSERT_FALSE(decode_start_params(Payload::parse(R"({"args":[],"binaryPath":"x","cwd":""})"), no_cwd));
    EXPECT_EQ(no_cwd.cwd, std::optional<std::string>(""));
}

// Each refusal's text must match exactly. Arrays shorter than three report the struct's length,
// longer ones report too many elements, and an element of the wrong kind is reported before an
// extra element: ["x",[true],null,9] names the boolean, not the length 4.
TEST(StartParamsDecoding, RefusesWithTheReadersDetails) {
    struct Case {
        const char* params;
        const char* detail;
    };
    const std::vector<Case> cases = {
        {R"({"args":[]})", "missing field `binaryPath`"},
        {R"({})", "missing field `binaryPath`"},
        {R"({"binaryPath":"x"})", "missing field `args`"},
        {R"([])", "invalid length 0, expected struct StartParams with 3 elements"},
        {R"(["x"])", "invalid length 1, expected struct StartParams with 3 elements"},
        {R"(["x",[]])", "invalid length 2, expected struct StartParams with 3 elements"},
        {R"(["x",[],null,1])", "invalid length 4, expected fewer elements in array"},
        {R"("x")", "invalid type: string \"x\", expected struct StartParams"},
        {R"(null)", "invalid type: null, expected struct StartParams"},
        {R"(5)", "invalid type: integer `5`, expected struct StartParams"},
        {R"(true)", "invalid type: boolean `true`, expected struct StartParams"},
        {R"({"binaryPath":null,"args":[]})", "invalid type: null, expected a string"},
        {R"({"binaryPath":5,"args":[]})", "invalid type: integer `5`, expected a string"},
        {R"({"binaryPath":-1.5,"args":[]})", "invalid type: floating point `-1.5`, expected a string"},
        {R"({"binaryPath":"x","args":{}})", "invalid type: map, expected a sequence"},
        {R"({"binaryPath":"x","args":"-m a"})", "invalid type: string \"-m a\", expected a sequence"},
        {R"({"binaryPath":"x","args":["a",2]})", "invalid type: integer `2`, expected a string"},
        {R"({"binaryPath":"x","args":[],"cwd":false})", "invalid type: boolean `false`, expected a string"},
        {R"({"binaryPath":"x","args":[],"cwd":[]})", "invalid type: sequence, expected a string"},
        {R"([1,[],null])", "invalid type: integer `1`, expected a string"},
        {R"(["x",[true],null,9])", "invalid type: boolean `true`, expected a string"},
        {R"(["x",[],3])", "invalid type: integer `3`, expected a string"},
        // A member of the wrong kind is met before a missing one is noticed.
        {R"({"args":5})", "invalid type: integer `5`, expected a sequence"},
        {R"({"binaryPath":"a\"b\n"})", "missing field `args`"},
        {R"({"binaryPath":["a\"b\n"],"args":[]})", "invalid type: sequence, expected a string"},
        {R"({"binaryPath":"x","args":["tab\there", {"a":1}]})", "invalid type: map, expected a string"},
    };
    // Streaming the input after the check shows which case failed.
    for (const auto& c : cases) EXPECT_EQ(detail_of(c.params), c.detail) << c.params;
    // Texts are quoted as the reader quotes them.
    EXPECT_EQ(detail_of(R"("a\"b\\c\n")"), "invalid type: string \"a\\\"b\\\\c\\n\", expected struct StartParams");
}

// Answers list every member in a fixed order, writing null for an empty optional; the 4294967295
// pid shows the whole unsigned 32-bit range is written without wrapping.
TEST(ServerRecordsJson, AnswersCarryEveryMemberWithNullForAbsentOnes) {
    EXPECT_EQ(to_json(StartResult{true, 4242u, std::nullopt}).dump(), R"({"success":true,"pid":4242,"error":null})");
    EXPECT_EQ(to_json(StartResult{false, std::nullopt, "A process is already running. Stop it first."}).dump(),
              R"({"success":false,"pid":null,"error":"A process is already running. Stop it first."})");
    EXPECT_EQ(to_json(StartResult{true, 4294967295u, std::nullopt}).dump(),
              R"({"success":true,"pid":4294967295,"error":null})");
    EXPECT_EQ(to_json(StopResult{true, std::nullopt, "Process terminated"}).dump(),
              R"({"success":true,"error":null,"message":"Process terminated"})");
    EXPECT_EQ(to_json(StopResult{false, "still running", std::nullopt}).dump(),
              R"({"success":false,"error":"still running","message":null})");
}

// Events, unlike answers, drop members that have no value: a stop on request reports exit code 0,
// a normal exit reports its code, and a signal makes the state error with a text in place of
// exitCode.
TEST(ServerRecordsJson, EventsLeaveOutAbsentMembers) {
    EXPECT_EQ(to_json(stopped_by_request(4242)).dump(), R"({"state":"stopped","exitCode":0,"pid":4242})");
    platform::ExitStatus exited;
    exited.exited = true;
    exited.code = 1;
    EXPECT_EQ(to_json(ended_by_itself(exited, 7)).dump(), R"({"state":"stopped","exitCode":1,"pid":7})");
    platform::ExitStatus killed;
    // Only the signal is set here, so the status is read as a kill rather than an exit.
    killed.signal = 9;
    EXPECT_EQ(to_json(ended_by_itself(killed, 4294967295u)).dump(),
              R"j({"state":"error","error":"terminated by signal 9 (Killed)","pid":4294967295})j");
    // With no pid the member is left out, not written as null as the answers do.
    EXPECT_EQ(to_json(StatusPayload{"error", 3, "x", std::nullopt}).dump(),
              R"({"state":"error","exitCode":3,"error":"x"})");
    // The stream kind is written as its lower-case name.
    EXPECT_EQ(to_json(LogPayload{LogStreamType::Stdout, "a\n"}).dump(), R"({"type":"stdout","text":"a\n"})");
    EXPECT_EQ(to_json(LogPayload{LogStreamType::Stderr, "b\n"}).dump(), R"({"type":"stderr","text":"b\n"})");
}

}  // namespace
}  // namespace orvane::core
