// Matching command names and the refusal texts of calls whose arguments cannot be taken.

#include <gtest/gtest.h>

#include "core/args.hpp"
#include "core/dispatcher.hpp"
#include "core/messages.hpp"
#include "core/server_process.hpp"
#include "dispatch_call.hpp"
#include "recording_sink.hpp"

namespace orvane::core {
namespace {

// Each test gets a fresh sink, process state and dispatcher, and the dispatcher is declared last
// because members are built in declaration order, so the sink and state it is given already exist
// when it is constructed.
class DispatcherTest : public ::testing::Test {
protected:
    test::RecordingSink sink;
    ServerProcessState state;
    Dispatcher dispatcher{sink, state};
};

TEST_F(DispatcherTest, MatchesNamesExactlyAndNothingElse) {
    // The six known commands with the lane each one must be matched into: process and system
    // commands are Quick, while scanning and help are Long.
    const std::pair<const char*, CommandLane> known[] = {
        {"start_process", CommandLane::Quick}, {"stop_process", CommandLane::Quick},
        {"is_running", CommandLane::Quick},    {"get_system_info", CommandLane::Quick},
        {"scan_assets", CommandLane::Long},    {"extract_help", CommandLane::Long},
    };
    for (const auto& [name, lane] : known) {
        const std::optional<MatchedCommand> matched = dispatcher.match_with_lane(name);
        ASSERT_TRUE(matched.has_value()) << name;
        EXPECT_EQ(matched->lane, lane) << name;
    }
    // Near misses by case, surrounding blanks, a trailing newline, missing or extra characters, an
    // empty name and a plugin-style name must all fail, so matching is byte-exact.
    for (const char* name : {"Is_running", "is_running ", " is_running", "isRunning", "get_systeminfo", "",
                             "is_running\n", "IS_RUNNING", "stop", "start_process_", "plugin:dialog|open"}) {
        EXPECT_FALSE(dispatcher.match_with_lane(name).has_value()) << name;
    }
    // The explicit length of 11 keeps the trailing NUL inside the view, so a name equal to a known
    // one up to an embedded NUL is still refused; building the view from the C string alone would
    // stop at the NUL.
    EXPECT_FALSE(dispatcher.match_with_lane(std::string_view("is_running\0", 11)).has_value());
    // This is the text dispatch_call answers with when match_with_lane finds no command.
    EXPECT_EQ(msg_command_not_found("x"), "Command x not found");
    EXPECT_EQ(msg_not_allowed("scan_assets"), "Command scan_assets not allowed by ACL");
}

TEST_F(DispatcherTest, CommandsWithoutKeysIgnoreThePayload) {
    // The payloads range from empty text and invalid JSON to objects with argument-like keys; none
    // of them may change the answer of a command that takes no arguments.
    for (const char* payload :
         {"{}", "", "not json", "[1,2]", "null", R"({"params":5,"app":1,"state":{"running":true}})"}) {
        const CallOutcome running = test::dispatch_call(dispatcher, "is_running", payload);
        EXPECT_TRUE(running.ok) << payload;
        // With nothing started, the running flag reads false.
        EXPECT_EQ(running.text, "false") << payload;
        const CallOutcome stop = test::dispatch_call(dispatcher, "stop_process", payload);
        EXPECT_TRUE(stop.ok) << payload;
        // A stop with no process held still reports success, with error null and a message saying
        // nothing was running.
        EXPECT_EQ(stop.text, R"({"success":true,"error":null,"message":"No process was running"})") << payload;
    }
    EXPECT_TRUE(sink.events().empty());  // a stop with nothing held sends no event
}

TEST_F(DispatcherTest, RefusesStartArgumentsWithTheFullText) {
    // Every refusal starts with this head naming the key and the command; what follows it comes
    // from the JSON reader or the decoder.
    const std::string head = "invalid args `params` for command `start_process`: ";
    // A payload that is not an object, or one that lacks the exact-case key params, ends in this
    // missing-key text.
    const std::string missing = head + "command start_process missing required key params";
    struct Case {
        const char* payload;
        std::string text;
    };
    // params is taken either as an object with binaryPath and args or as an array of exactly three
    // elements, so the cases with two and four elements are refused by length.
    const std::vector<Case> cases = {
        {"{}", missing},
        // Text the JSON reader rejects is refused with the reader's own words.
        {"", head + "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; "
                    "expected '[', '{', or a literal"},
        {"{not json", head + "parse error at line 1, column 3: syntax error while parsing object key - invalid "
                             "literal; last read: '{no'; expected string literal"},
        {"[]", missing},
        {R"("params")", missing},
        {R"({"Params":{"binaryPath":"x","args":[]}})", missing},
        {R"({"params":null})", head + "invalid type: null, expected struct StartParams"},
        {R"({"params":"x"})", head + "invalid type: string \"x\", expected struct StartParams"},
        {R"({"params":{"args":[]}})", head + "missing field `binaryPath`"},
        {R"({"params":{"binaryPath":"x"}})", head + "missing field `args`"},
        {R"({"params":["x",[]]})", head + "invalid length 2, expected struct StartParams with 3 elements"},
        {R"({"params":["x",[],null,null]})", head + "invalid length 4, expected fewer elements in array"},
        {R"({"params":{"binaryPath":5,"args":[]}})", head + "invalid type: integer `5`, expected a string"},
    };
    for (const auto& c : cases) {
        const CallOutcome outcome = test::dispatch_call(dispatcher, "start_process", c.payload);
        EXPECT_FALSE(outcome.ok) << c.payload;
        EXPECT_EQ(outcome.text, c.text) << c.payload;
    }
    // No refused start may leave a process running or send an event.
    EXPECT_FALSE(state.is_running());
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(DispatcherTest, PayloadsTheReaderRejectsOrThatAreTooLargeAreRefusedForWhatTheyAre) {
    struct Case {
        std::string name;
        std::string payload;
        std::string prefix;
    };
    // The first three payloads fail in the JSON reader (a lone high surrogate, a number beyond
    // double range, an unterminated array), and its message follows the head. The last one is
    // refused for its size before any parsing: the binaryPath text alone is PAYLOAD_SIZE_LIMIT
    // bytes, and the key, braces and quotes add 17 more.
    const std::vector<Case> cases = {
        {"extract_help", R"({"binaryPath":"\ud800"})",
         "invalid args `binaryPath` for command `extract_help`: parse error at line 1, column 22: syntax error while "
         "parsing value - invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
        {"extract_help", R"({"binaryPath":1e400})",
         "invalid args `binaryPath` for command `extract_help`: number overflow parsing '1e400'"},
        {"scan_assets", R"({"customSearchDirs":[)",
         "invalid args `customSearchDirs` for command `scan_assets`: parse error"},
        {"extract_help", R"({"binaryPath":")" + std::string(PAYLOAD_SIZE_LIMIT, 'x') + R"("})",
         "Command extract_help refused: its payload is larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        const CallOutcome outcome = test::dispatch_call(dispatcher, c.name, c.payload);
        EXPECT_FALSE(outcome.ok);
        // Only the leading part is compared, because the reader's messages can carry more detail
        // after it.
        EXPECT_EQ(outcome.text.substr(0, c.prefix.size()), c.prefix) << outcome.text;
    }
    // A command without arguments ignores a payload it could not use anyway.
    EXPECT_EQ(test::dispatch_call(dispatcher, "is_running", "{not json").text, "false");
}

#if defined(__linux__)  // the system's own wording
TEST_F(DispatcherTest, AStartThatTheSystemRefusesAnswersItsText) {
    // The path does not exist, so the spawn fails; the extra state key in the payload is ignored.
    const CallOutcome outcome = test::dispatch_call(
        dispatcher, "start_process", R"({"params":{"binaryPath":"/no/such/llama-server","args":[]},"state":"x"})");
    // A spawn failure is not a refused call: the call succeeds and carries success false with the
    // OS error text.
    ASSERT_TRUE(outcome.ok) << outcome.text;
    EXPECT_EQ(outcome.text, R"j({"success":false,"pid":null,"error":"No such file or directory (os error 2)"})j");
    // A failed start leaves nothing running.
    EXPECT_EQ(test::dispatch_call(dispatcher, "is_running", "{}").text, "false");
}
#endif

TEST(ArgumentTaking, TakesTextsAndListsWithReaderDetails) {
    // The payload holds a value of each JSON kind; u is the largest unsigned 64-bit value, and it
    // must appear in refusal texts with its full digits rather than as a negative number.
    const Json payload = Json::parse(R"({"binaryPath":"/x","n":null,"i":5,"u":18446744073709551615,
        "f":2.0,"m":{},"dirs":["a","b"],"bad":["a",null],"s":"q"})");
    EXPECT_EQ(take_string(payload, "binaryPath", "extract_help").value, std::optional<std::string>("/x"));
    const std::string head = "invalid args `binaryPath` for command `extract_help`: ";
    const auto refusal = [&](const char* key) { return take_string(payload, key, "extract_help").refusal; };
    EXPECT_EQ(refusal("n"), "invalid args `n` for command `extract_help`: invalid type: null, expected a string");
    EXPECT_EQ(refusal("i"),
              "invalid args `i` for command `extract_help`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(
        refusal("u"),
        "invalid args `u` for command `extract_help`: invalid type: integer `18446744073709551615`, expected a string");
    // A float is printed with its decimal point, so 2.0 and not 2.
    EXPECT_EQ(refusal("f"),
              "invalid args `f` for command `extract_help`: invalid type: floating point `2.0`, expected a string");
    EXPECT_EQ(refusal("m"), "invalid args `m` for command `extract_help`: invalid type: map, expected a string");
    // A key that differs by one letter counts as missing, because keys are matched exactly.
    EXPECT_EQ(
        refusal("binaryPat"),
        "invalid args `binaryPat` for command `extract_help`: command extract_help missing required key binaryPat");

    EXPECT_EQ(take_string_list(payload, "dirs", "scan_assets").value, (std::vector<std::string>{"a", "b"}));
    // An empty array is a valid empty list, not a missing key.
    EXPECT_EQ(take_string_list(Json::parse(R"({"dirs":[]})"), "dirs", "scan_assets").value, std::vector<std::string>{});
    EXPECT_EQ(take_string_list(payload, "m", "scan_assets").refusal,
              "invalid args `m` for command `scan_assets`: invalid type: map, expected a sequence");
    EXPECT_EQ(take_string_list(payload, "s", "scan_assets").refusal,
              "invalid args `s` for command `scan_assets`: invalid type: string \"q\", expected a sequence");
    // A list with one bad element is refused with that element's type, not the list's.
    EXPECT_EQ(take_string_list(payload, "bad", "scan_assets").refusal,
              "invalid args `bad` for command `scan_assets`: invalid type: null, expected a string");
    // A default Json is null and has no keys, so the key is reported as missing rather than as a
    // type error.
    EXPECT_EQ(take_string_list(Json(), "customSearchDirs", "scan_assets").refusal,
              "invalid args `customSearchDirs` for command `scan_assets`: command scan_assets missing required key "
              "customSearchDirs");
}

TEST(ArgumentTaking, OptionalArgumentsBooleansAndListenerIds) {
    const Json payload = Json::parse(R"({"n":null,"t":true,"s":"x","zero":0,"big":18446744073709551615,
        "neg":-1,"f":7.0,"b":false})");
    const auto optional_text = [&](const char* key) {
        return take_optional_argument<std::optional<std::string>>(payload, key, "op", decode_optional_string);
    };
    // Absent and null are both none; anything else must be what is wanted.
    const std::optional<std::optional<std::string>> no_text{std::in_place, std::nullopt};
    EXPECT_EQ(optional_text("absent").value, no_text);
    // An explicit null yields the same empty inner value as an absent key.
    EXPECT_EQ(optional_text("n").value, no_text);
    EXPECT_EQ(optional_text("s").value->value(), "x");
    EXPECT_EQ(optional_text("t").refusal,
              "invalid args `t` for command `op`: invalid type: boolean `true`, expected a string");

    const auto optional_bool = [&](const char* key) {
        return take_optional_argument<std::optional<bool>>(payload, key, "op", decode_optional_bool);
    };
    const std::optional<std::optional<bool>> no_flag{std::in_place, std::nullopt};
    EXPECT_EQ(optional_bool("absent").value, no_flag);
    EXPECT_EQ(optional_bool("n").value, no_flag);
    // A false flag is a present value and differs from none.
    EXPECT_EQ(optional_bool("b").value, (std::optional<std::optional<bool>>{std::in_place, false}));
    EXPECT_EQ(optional_bool("s").refusal,
              "invalid args `s` for command `op`: invalid type: string \"x\", expected a boolean");
    // Integer 0 is not taken as a boolean.
    EXPECT_EQ(optional_bool("zero").refusal,
              "invalid args `zero` for command `op`: invalid type: integer `0`, expected a boolean");

    const auto id = [&](const char* key) {
        return take_argument<std::uint64_t>(payload, key, "op", decode_listener_id);
    };
    EXPECT_EQ(id("zero").value, std::optional<std::uint64_t>(0));
    // The full unsigned 64-bit range is accepted as an id.
    EXPECT_EQ(id("big").value, std::optional<std::uint64_t>(18446744073709551615u));
    EXPECT_EQ(take_argument<std::uint64_t>(Json{{"k", 5}}, "k", "op", decode_listener_id).value,
              std::optional<std::uint64_t>(5));  // a signed integer that is not negative
    // A negative integer is an invalid value, while a float (even a whole one like 7.0) and a
    // string are invalid types; a missing key gives the usual missing-key text.
    EXPECT_EQ(id("neg").refusal,
              "invalid args `neg` for command `op`: invalid value: integer `-1`, expected a listener id");
    EXPECT_EQ(id("f").refusal,
              "invalid args `f` for command `op`: invalid type: floating point `7.0`, expected a listener id");
    EXPECT_EQ(id("s").refusal, "invalid args `s` for command `op`: invalid type: string \"x\", expected a listener id");
    EXPECT_EQ(id("absent").refusal, "invalid args `absent` for command `op`: command op missing required key absent");
}

}  // namespace
}  // namespace orvane::core
