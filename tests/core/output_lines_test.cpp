// Cutting the server's output into log events: line ends, pieces across reads, bytes that
// are not UTF-8.

#include <gtest/gtest.h>

#include <deque>

#include "core/output_reader.hpp"
#include "recording_sink.hpp"

namespace orvane::core {
namespace {

// A pipe that hands out prepared chunks, one per read (each cut to the reader's buffer
// size), then the end of the stream or a read error.
class ScriptedPipe final : public platform::Pipe {
public:
    explicit ScriptedPipe(std::deque<std::string> chunks, bool fail_at_end = false)
        : chunks_(std::move(chunks)), fail_at_end_(fail_at_end) {}
    void cancel() override {}

protected:
    long read_some(char* buffer, std::size_t size) override {
        if (chunks_.empty()) return fail_at_end_ ? -1 : 0;
        std::string& front = chunks_.front();
        const std::size_t n = std::min(size, front.size());
        std::copy_n(front.data(), n, buffer);
        front.erase(0, n);
        if (front.empty()) chunks_.pop_front();
        return static_cast<long>(n);
    }

private:
    std::deque<std::string> chunks_;
    bool fail_at_end_;
};

std::vector<std::string> forward(std::deque<std::string> chunks, bool fail_at_end = false,
                                 std::size_t cap = OUTPUT_LINE_CAP) {
    ScriptedPipe pipe(std::move(chunks), fail_at_end);
    test::RecordingSink sink;
    forward_output_lines(pipe, LogStreamType::Stderr, sink, cap);
    for (const auto& [name, payload] : sink.events()) {
        EXPECT_EQ(name, "orvane:log");
        EXPECT_EQ(payload["type"], "stderr");
        EXPECT_EQ(payload.size(), 2u);
    }
    return sink.lines("stderr");
}

struct LineCase {
    const char* what;
    std::deque<std::string> chunks;
    std::vector<std::string> lines;
};

TEST(OutputLines, CutsLineEndsAsTheTableSays) {
    const std::vector<LineCase> cases = {
        {"CR LF", {"abc\r\n"}, {"abc\n"}},
        {"CR CR LF keeps one CR", {"abc\r\r\n"}, {"abc\r\n"}},
        {"last line without LF", {"one\nabc"}, {"one\n", "abc\n"}},
        {"CR at the very end stays", {"abc\r"}, {"abc\r\n"}},
        {"empty line", {"\n"}, {"\n"}},
        {"lone CR LF", {"\r\n"}, {"\n"}},
        {"blanks and controls stay", {"  a\tb \x01\n"}, {"  a\tb \x01\n"}},
        {"progress with CRs is one line", {"10%\r", "50%\r", "100%\r\n"}, {"10%\r50%\r100%\n"}},
        {"CR and LF split across reads", {"abc\r", "\ndef\n"}, {"abc\n", "def\n"}},
        {"many lines in one read", {"a\nb\r\nc\n"}, {"a\n", "b\n", "c\n"}},
        {"nothing at all", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(forward(c.chunks), c.lines) << c.what;
}

TEST(OutputLines, GathersALongLineAcrossManyReads) {
    const std::string line(OUTPUT_LINE_CAP, 'x');
    // One chunk: the reader takes it OUTPUT_READ_BUFFER_SIZE bytes at a time.
    const auto lines = forward({line});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], line + "\n");
    EXPECT_EQ(forward({line + "\r\n", "next\n"}), (std::vector<std::string>{line + "\n", "next\n"}));
}

TEST(OutputLines, ALineLongerThanTheCapIsSentInPiecesOfTheCap) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    const std::vector<LineCase> cases = {
        {"exactly the cap", {"abcd\n"}, {"abcd\n"}},
        {"one byte over", {"abcde\n"}, {"abcd\n", "e\n"}},
        {"over with CR LF", {"abcdefgh\r\n", "x\n"}, {"abcd\n", "efgh\n", "x\n"}},
        {"without any line end", {"abcdefghij"}, {"abcd\n", "efgh\n", "ij\n"}},
        {"across reads", {"ab", "cdef", "gh", "i\n"}, {"abcd\n", "efgh\n", "i\n"}},
        {"a character is never cut", {"ab" + euro + "cd\n"}, {"ab\n", euro + "c\n", "d\n"}},
        // A CR LF is one line end however the reads fall, also right at the cap.
        {"CR LF at the cap in one read", {"abcd\r\nx\n"}, {"abcd\n", "x\n"}},
        {"CR LF at the cap across reads", {"abcd\r", "\nx\n"}, {"abcd\n", "x\n"}},
        {"CR CR LF at the cap across reads", {"abcd\r\r", "\n"}, {"abcd\n", "\r\n"}},
        {"CR CR LF at the cap in one read", {"abcd\r\r\n"}, {"abcd\n", "\r\n"}},
        {"a last CR at the cap stays", {"abcd\r"}, {"abcd\n", "\r\n"}},
        {"a lone continuation byte is cut as it comes",
         {"abc\x82\x82\x82\x82z\n"},
         {"abc\xEF\xBF\xBD\n", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz\n"}},
    };
    for (const auto& c : cases) EXPECT_EQ(forward(c.chunks, false, 4), c.lines) << c.what;

    // The real cap: its CR and LF in two reads still end one line.
    const std::string full(OUTPUT_LINE_CAP, 'z');
    EXPECT_EQ(forward({full + "\r", "\nabcd\n"}), (std::vector<std::string>{full + "\n", "abcd\n"}));

    // The real cap: a megabyte without a line end arrives whole, in pieces of the cap.
    const std::string flood(OUTPUT_LINE_CAP * 16 + 5, 'y');
    const auto lines = forward({flood});
    ASSERT_EQ(lines.size(), 17u);
    std::string joined;
    for (const auto& piece : lines) {
        EXPECT_LE(piece.size(), OUTPUT_LINE_CAP + 1);
        joined += piece.substr(0, piece.size() - 1);
    }
    EXPECT_EQ(joined, flood);
}

TEST(OutputLines, ALineThatIsNotUtf8IsSentLossilyAndLaterLinesFollow) {
    const auto lines = forward({"caf\xE9 ok\n", "after\n", "\xFF\xFE\n", "last\n"});
    EXPECT_EQ(lines,
              (std::vector<std::string>{"caf\xEF\xBF\xBD ok\n", "after\n", "\xEF\xBF\xBD\xEF\xBF\xBD\n", "last\n"}));
}

TEST(OutputLines, AReadErrorDropsOnlyTheUnfinishedLine) {
    EXPECT_EQ(forward({"whole\n", "half"}, true), (std::vector<std::string>{"whole\n"}));
}

TEST(OutputLines, AFailingSinkDoesNotStopTheReader) {
    struct Refusing final : EventSink {
        int calls = 0;
        bool emit(std::string_view, const Json&) override {
            if (++calls == 1) throw std::runtime_error("gone");
            return false;
        }
    } sink;
    ScriptedPipe pipe({"a\nb\nc\n"});
    forward_output_lines(pipe, LogStreamType::Stdout, sink);
    EXPECT_EQ(sink.calls, 3);
}

}  // namespace
}  // namespace orvane::core
