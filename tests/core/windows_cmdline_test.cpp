// The Windows command line built from an argument list, checked on every platform: exact
// texts for the known cases, and a round trip through the C runtime's splitting rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows_cmdline.hpp"

namespace wc = orvane::platform::windows_cmdline;

namespace {

// The Microsoft C runtime's split of the arguments after the program name: blanks and
// tabs outside quotes separate; 2n backslashes and a quotation mark give n backslashes and
// open or close quoting; 2n+1 give n and a literal quotation mark; inside quotes "" gives
// a literal quotation mark.
std::vector<std::string> crt_split(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = line.size();
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            const char c = line[i];
            if (!quoted && (c == ' ' || c == '\t')) break;
            if (c == '\\') {
                std::size_t count = 0;
                while (i < n && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < n && line[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        args.push_back(arg);
    }
    return args;
}

// The program word: up to the closing quotation mark, no escapes.
std::string crt_program(const std::string& line, std::size_t& rest) {
    if (line.empty() || line[0] != '"') return {};
    const std::size_t close = line.find('"', 1);
    rest = close + 1;
    return line.substr(1, close - 1);
}

}  // namespace

TEST(WindowsCommandLine, QuotesEachArgumentByTheRuntimeRules) {
    const struct {
        std::string argument;
        std::string quoted;
    } cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"\"", "\"\\\"\""},
        {"a\\b", "a\\b"},                                        // lone backslashes stay as they are
        {"a\\\\b c", "\"a\\\\b c\""},                            // not before a quotation mark: unchanged
        {"a\\\"b", "\"a\\\\\\\"b\""},                            // one backslash before a quote: 3 + quote
        {"C:\\dir with space\\", "\"C:\\dir with space\\\\\""},  // trailing: doubled
        {"end\\\\", "end\\\\"},                                  // unquoted: trailing backslashes stay
        {"x\\\\ y\\\\", "\"x\\\\ y\\\\\\\\\""},
        {"new\nline", "\"new\nline\""},
        {"--model=C:\\m\\q4.gguf", "--model=C:\\m\\q4.gguf"},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wc::quote_argument(c.argument), c.quoted) << "argument: " << c.argument;
    }
}

TEST(WindowsCommandLine, EveryArgumentListComesBackWhole) {
    const std::vector<std::vector<std::string>> lists = {
        {},
        {""},
        {"", "", ""},
        {"a b", "\"", "\\", "\\\\\"", "x\\", "y\\\\ z\\"},
        {"--prompt", "He said \"no\\\" and left\\", "--ctx-size", "4096"},
        {"\t", " ", "\\\"\\\"", "\"\"", "a\"b\"c"},
        {"&|<>^%PATH%!x!", "(x)", "\\\\server\\share\\"},
    };
    for (const auto& args : lists) {
        const wc::CommandLine line = wc::program_command_line("C:\\llama\\llama-server.exe", args);
        ASSERT_TRUE(line.ok) << line.error;
        std::size_t rest = 0;
        EXPECT_EQ(crt_program(line.text, rest), "C:\\llama\\llama-server.exe");
        EXPECT_EQ(crt_split(line.text.substr(rest)), args) << line.text;
    }
}

TEST(WindowsCommandLine, ProgramIsAlwaysTheQuotedFirstWord) {
    EXPECT_EQ(wc::program_command_line("C:\\Program Files\\llama\\llama-server.exe", {"-m", "a b"}).text,
              "\"C:\\Program Files\\llama\\llama-server.exe\" -m \"a b\"");
    // The first word is read without escapes, so a trailing backslash is harmless there.
    EXPECT_EQ(wc::program_command_line("tool", {}).text, "\"tool\"");
}

TEST(WindowsCommandLine, RefusesWhatCannotBePassed) {
    EXPECT_FALSE(wc::program_command_line("C:\\a\"b.exe", {}).ok);
    EXPECT_FALSE(wc::program_command_line("C:\\a.exe", {std::string("x\0y", 3)}).ok);
    const wc::CommandLine refused = wc::program_command_line("C:\\a.exe", {std::string(1, '\0')});
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_TRUE(refused.text.empty());
}

TEST(WindowsCommandLine, RecognisesBatchFiles) {
    for (const char* path : {"run.bat", "C:\\x\\RUN.BAT", "go.Cmd", "a.cmd"}) {
        EXPECT_TRUE(wc::is_batch_file(path)) << path;
    }
    for (const char* path : {"llama-server.exe", "bat", ".ba", "x.bat.exe", "x.cmdx", ""}) {
        EXPECT_FALSE(wc::is_batch_file(path)) << path;
    }
}

TEST(WindowsCommandLine, BatchArgumentsAreSafeForTheCommandInterpreter) {
    const struct {
        std::string argument;
        std::string written;
    } cases[] = {
        {"--help", "--help"},
        {"C:\\m\\model.gguf", "C:\\m\\model.gguf"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"a&calc", "\"a&calc\""},
        {"x|y<z>w^v", "\"x|y<z>w^v\""},
        {"(1)", "\"(1)\""},
        {"!USERNAME!", "\"!USERNAME!\""},
        {"%PATH%", "\"%%cd:~,%PATH%%cd:~,%\""},
        {"\"&calc", "\"\"\"&calc\""},  // the quote is doubled: quoting never ends
        {"\\\"&x", "\"\\\\\"\"&x\""},  // backslashes before it doubled as well
        {"dir\\", "\"dir\\\\\""},      // a trailing backslash cannot escape the end
        {"a,b;c=d", "\"a,b;c=d\""},
    };
    for (const auto& c : cases) {
        const wc::CommandLine line = wc::batch_command_line("C:\\tools\\run.bat", {c.argument});
        ASSERT_TRUE(line.ok) << line.error;
        EXPECT_EQ(line.text, "cmd.exe /e:ON /v:OFF /d /c \"\"C:\\tools\\run.bat\" " + c.written + "\"")
            << "argument: " << c.argument;
    }
    // The whole line, with no argument and with several.
    EXPECT_EQ(wc::batch_command_line("C:\\a b\\x.cmd", {}).text, "cmd.exe /e:ON /v:OFF /d /c \"\"C:\\a b\\x.cmd\"\"");
    EXPECT_EQ(wc::batch_command_line("x.bat", {"--help", "a b"}).text,
              "cmd.exe /e:ON /v:OFF /d /c \"\"x.bat\" --help \"a b\"\"");
}

TEST(WindowsCommandLine, BatchLinesThatWouldBeCutAreRefused) {
    for (const std::string& arg : {std::string("a\nb"), std::string("a\rb"), std::string("x\0", 2)}) {
        const wc::CommandLine line = wc::batch_command_line("run.bat", {"ok", arg});
        EXPECT_FALSE(line.ok);
        EXPECT_FALSE(line.error.empty());
    }
    EXPECT_FALSE(wc::batch_command_line("C:\\a\"b.bat", {}).ok);
    EXPECT_FALSE(wc::batch_command_line("C:\\dir\\", {}).ok);
}
