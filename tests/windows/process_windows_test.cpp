// The Windows process layer under a real Windows API (Wine in CI): arguments through the
// command line, a console without a window, pipes and exit codes, start failures, the
// tree end (asked first, then the job; taskkill outside a job, bounded) and batch files
// through the command interpreter.

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "core/extract_help.hpp"
#include "platform/process.hpp"
#include "platform/windows/process_windows.hpp"
#include "platform/windows_cmdline.hpp"
#include "win_test_support.hpp"

namespace {

using namespace std::chrono_literals;
using orvane::platform::RunOutput;
using orvane::platform::SpawnSpec;
using orvane::platform::StdinMode;
namespace win = orvane::platform::win;
namespace wintest = orvane::wintest;

constexpr auto RUN_LIMIT = 60s;  // generous: a loaded machine under Wine is slow

// One argument as the lowercase hex of its bytes, the form compared with the child's output; an
// empty argument becomes "-", so {"", "a", ""} expects the lines "-", "61" and "-".
std::string hex_line(const std::string& argument) {
    if (argument.empty()) return "-";
    static const char digits[] = "0123456789abcdef";
    std::string line;
    for (const char c : argument) {
        line += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        line += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return line;
}

// A spec for the test child program with these arguments; standard input is the null device, so no
// child waits for input.
SpawnSpec child(std::vector<std::string> args) {
    SpawnSpec spec;
    spec.program = wintest::child_program();
    spec.args = std::move(args);
    spec.stdin_mode = StdinMode::Null;
    return spec;
}

// The first line of a pipe (without its line end).
std::string first_line(orvane::platform::Pipe& pipe) {
    // Reads one byte at a time so nothing after the newline is taken from the pipe; any read that
    // does not return 1 ends the line, so an early end of the pipe yields what arrived so far.
    std::string line;
    char c = 0;
    while (pipe.read(&c, 1) == 1 && c != '\n') line += c;
    // Drops the carriage return of a Windows line end: "x\r\n" gives "x".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// True when the process ends within wait_ms; a pid that can no longer be opened counts as ended.
bool process_gone(DWORD pid, DWORD wait_ms) {
    const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (handle == nullptr) return true;  // no such process any more
    const bool ended = WaitForSingleObject(handle, wait_ms) == WAIT_OBJECT_0;
    CloseHandle(handle);
    return ended;
}

// Each list follows the mode word "args", and the child prints one hex line per remaining
// argument; the empty list must give empty output.
TEST(WindowsProcess, EveryArgumentArrivesIntact) {
    const std::vector<std::vector<std::string>> lists = {
        {},
        {""},
        {"", "a", ""},
        {"two words", "tab\there", "say \"hi\"", "\""},
        {"C:\\dir with space\\", "end\\", "\\\\server\\share\\", "a\\\\\"b", "\\\"\\\""},
        {"--prompt", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa6\x99", "&|<>^%PATH%!x!"},
    };
    for (const auto& args : lists) {
        std::vector<std::string> with_mode = {"args"};
        with_mode.insert(with_mode.end(), args.begin(), args.end());
        const RunOutput run = orvane::platform::run_to_end(child(with_mode), RUN_LIMIT);
        ASSERT_TRUE(run.started) << run.error;
        std::string expected;
        for (const std::string& arg : args) expected += hex_line(arg) + "\n";
        EXPECT_EQ(run.out, expected);
        EXPECT_TRUE(run.status.exited);
        EXPECT_EQ(run.status.code, 0);
    }
}

TEST(WindowsProcess, StartsWithAConsoleButNoConsoleWindow) {
    // CREATE_NO_WINDOW, as the child itself sees it: a console (which a polite stop's
    // Ctrl+C needs) without a window. Without the flag it has a window (Windows) or no
    // console at all (Wine, from a program without one), so the check tells.
    const RunOutput run = orvane::platform::run_to_end(child({"console"}), RUN_LIMIT);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.out, "window no, console yes\n");
    // creation_flags 0 drops the default flags, so this spawn runs without CREATE_NO_WINDOW.
    win::SpawnOptions plain;
    plain.creation_flags = 0;
    auto without_flag = win::spawn_with(child({"console"}), plain);
    ASSERT_NE(without_flag.process, nullptr) << without_flag.error;
    auto out = without_flag.process->take_stdout();
    // EXPECT_NE rather than an exact text, because the answer without the flag differs between
    // Windows and Wine.
    EXPECT_NE(first_line(*out), "window no, console yes");
    without_flag.process->wait();
}

TEST(WindowsProcess, BothStreamsAndTheExitCodeComeBack) {
    // In "print" mode the child writes the second and third arguments to its two streams, without
    // line ends, and exits with the fourth.
    const RunOutput run = orvane::platform::run_to_end(child({"print", "to out", "to err", "7"}), RUN_LIMIT);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.out, "to out");
    EXPECT_EQ(run.err, "to err");
    EXPECT_TRUE(run.status.exited);
    EXPECT_EQ(run.status.code, 7);
    EXPECT_EQ(run.status.describe(), "exit code 7");

    // The null device as standard input: a read sees the end at once.
    const RunOutput reader = orvane::platform::run_to_end(child({"stdin"}), RUN_LIMIT);
    EXPECT_EQ(reader.out, "read 0\n");
}

TEST(WindowsProcess, ACancelledPipeStillGivesWhatItHolds) {
    auto spawned = orvane::platform::spawn(child({"print", "last words", "", "0"}));
    ASSERT_NE(spawned.process, nullptr) << spawned.error;
    auto out = spawned.process->take_stdout();
    // The child has ended before cancel, so its output is already in the pipe; reads after cancel
    // must still return those bytes, then end with 0 or less.
    spawned.process->wait();
    out->cancel();
    std::string read;
    char buffer[64];
    for (long n; (n = out->read(buffer, sizeof buffer)) > 0;) read.append(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(read, "last words");
}

TEST(WindowsProcess, LargeOutputOnBothPipesDoesNotStall) {
    // Well past a pipe's buffer, on both streams in turns.
    const RunOutput run = orvane::platform::run_to_end(child({"flood", "3000000"}), RUN_LIMIT, 8u << 20);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.out.size(), 3000000u);
    EXPECT_EQ(run.err.size(), 3000000u);
    // The longest command line Windows takes is refused before anything starts.
    const auto too_long = orvane::platform::spawn(child({"args", std::string(40000, 'a')}));
    EXPECT_EQ(too_long.process, nullptr);
    EXPECT_NE(too_long.error.find("32767"), std::string::npos) << too_long.error;
}

TEST(WindowsProcess, StartFailuresCarryTheSystemsText) {
    wintest::TempFolder temp;
    const std::string missing_folder = temp.text() + "\\no-such-folder";
    std::string folder_text = "Cannot enter the working folder ";
    folder_text += missing_folder;
    struct Case {
        std::string program;
        std::optional<std::string> cwd;
        std::string error_part;
    };
    // A missing file by full path gives the system's code 2; a name found nowhere and an empty
    // name give "program not found"; a trailing backslash leaves no file name; a missing working
    // folder is named; a leading blank gets the system's own error code.
    const std::vector<Case> cases = {
        {temp.text() + "\\missing.exe", std::nullopt, "(os error 2)"},
        {"orvane-no-such-program-anywhere", std::nullopt, "program not found"},
        {"", std::nullopt, "program not found"},
        {temp.text() + "\\", std::nullopt, "program path has no file name"},
        {wintest::child_program(), missing_folder, folder_text},
        {" " + wintest::child_program(), std::nullopt, "(os error "},
    };
    for (const Case& c : cases) {
        SpawnSpec spec = child({"args"});
        spec.program = c.program;
        spec.cwd = c.cwd;
        const auto result = orvane::platform::spawn(spec);
        EXPECT_EQ(result.process, nullptr) << c.program;
        EXPECT_NE(result.error.find(c.error_part), std::string::npos) << c.program << ": " << result.error;
    }
}

TEST(WindowsProcess, TheJobEndsTheWholeTree) {
    // Run twice: first with the parent still running, then with the parent exiting after starting
    // its child, so the job must reach a grandchild whose parent is gone.
    for (const bool parent_exits_first : {false, true}) {
        SpawnSpec spec = child({"tree"});
        if (parent_exits_first) spec.args.push_back("exit");
        spec.own_tree = true;
        auto started = orvane::platform::spawn(spec);
        ASSERT_NE(started.process, nullptr) << started.error;
        auto& process = *started.process;
        EXPECT_TRUE(win::in_own_job(process));
        auto out = process.take_stdout();
        const std::string line = first_line(*out);
        // The first line is "grandchild " and a pid; substr(11) skips those 11 characters, so
        // "grandchild 4242" gives 4242.
        ASSERT_EQ(line.rfind("grandchild ", 0), 0u) << line;
        const DWORD grandchild = static_cast<DWORD>(std::stoul(line.substr(11)));
        if (parent_exits_first) {
            EXPECT_EQ(process.wait().code, 0);  // the parent is gone, its child lives on
        }
        // The grandchild is shown to be alive first, so the check after end_tree proves that the
        // tree end killed it.
        EXPECT_FALSE(process_gone(grandchild, 200)) << "the grandchild should still run";
        // 5000 ms of grace before the job is ended; the grandchild then gets up to 30 s to
        // disappear.
        process.end_tree(5000ms);
        EXPECT_TRUE(process_gone(grandchild, 30000)) << "the grandchild survived the tree end";
        process.wait();
        EXPECT_TRUE(process.has_exited());
    }
}

TEST(WindowsProcess, DroppingAProcessObjectEndsWhatItsJobStillHolds) {
    // The parent ends by itself; its child in the job is left. Once the program lets go of
    // the job (its process object, or the program itself ending), the system ends it.
    SpawnSpec spec = child({"tree", "exit"});
    spec.own_tree = true;
    auto started = orvane::platform::spawn(spec);
    ASSERT_NE(started.process, nullptr) << started.error;
    auto out = started.process->take_stdout();
    const std::string line = first_line(*out);
    ASSERT_EQ(line.rfind("grandchild ", 0), 0u) << line;
    const DWORD grandchild = static_cast<DWORD>(std::stoul(line.substr(11)));
    EXPECT_EQ(started.process->wait().code, 0);
    EXPECT_FALSE(process_gone(grandchild, 200)) << "the grandchild should still run";
    // reset destroys the process object, the program's hold on the job; the grandchild must then
    // be gone within 30 s.
    started.process.reset();
    EXPECT_TRUE(process_gone(grandchild, 30000)) << "the grandchild outlived the job's handle";
}

TEST(WindowsProcess, EnvironmentVariablesAreLaidOverTheProgramsOwn) {
    SpawnSpec spec = child({"env", "ORVANE_TEST_SECRET"});
    // env adds to the inherited environment: this variable arrives with its value, and SystemRoot,
    // not named in the spec, still reaches the child, which prints "unset" for a missing one.
    spec.env = {{"ORVANE_TEST_SECRET", "s3cr3t value"}};
    EXPECT_EQ(orvane::platform::run_to_end(spec, RUN_LIMIT).out, "s3cr3t value\n");
    // The rest of the program's environment still reaches the child.
    spec.args = {"env", "SystemRoot"};
    const std::string root = orvane::platform::run_to_end(spec, RUN_LIMIT).out;
    EXPECT_NE(root, "unset\n");
    EXPECT_FALSE(root.empty());
}

// A stand-in taskkill (the Windows child under that name) records what it was given.
class TaskkillStandIn : public ::testing::Test {
protected:
    // Copies the child program as taskkill.exe; job = false starts processes without a job, so
    // end_tree must fall back to taskkill, and options_.taskkill points it at this copy.
    void SetUp() override {
        program_ = temp_.sub(L"taskkill.exe");
        ASSERT_TRUE(CopyFileW(orvane::platform::win::widen(wintest::child_program()).c_str(), program_.c_str(), FALSE));
        options_.job = false;
        options_.taskkill = orvane::platform::win::wtf8(program_);
    }
    wintest::TempFolder temp_;
    std::wstring program_;
    win::SpawnOptions options_;
};

TEST_F(TaskkillStandIn, OutsideAJobTheFallbackRunsTaskkillOnTheTreeAndEndsTheProcess) {
    const wintest::ScopedEnv args(L"ORVANE_STANDIN_ARGS", temp_.sub(L"args.txt"));
    auto started = win::spawn_with(child({"sleep"}), options_);
    ASSERT_NE(started.process, nullptr) << started.error;
    EXPECT_FALSE(win::in_own_job(*started.process));
    EXPECT_FALSE(started.process->has_exited());
    // With zero grace and no job, taskkill runs at once; the copy records "/pid", the pid, "/T"
    // and "/F", one hex line each.
    started.process->end_tree(0ms);
    std::string expected;
    for (const std::string& arg :
         {std::string("/pid"), std::to_string(started.process->pid()), std::string("/T"), std::string("/F")})
        expected += hex_line(arg) + "\n";
    EXPECT_EQ(wintest::read_file(temp_.sub(L"args.txt")), expected);
    started.process->wait();
    EXPECT_TRUE(started.process->has_exited());
}

TEST_F(TaskkillStandIn, ATaskkillThatNeverEndsHoldsTheTreeEndOnlyForItsBound) {
    // ORVANE_STANDIN_HANG keeps the taskkill copy from ending, so end_tree returns only by giving
    // up on it after win::TASKKILL_LIMIT.
    const wintest::ScopedEnv hang(L"ORVANE_STANDIN_HANG", L"1");
    auto started = win::spawn_with(child({"sleep"}), options_);
    ASSERT_NE(started.process, nullptr) << started.error;
    // end_tree runs on another thread so this one can time it; started is captured by reference,
    // and the future's destructor waits for the task before started is destroyed.
    auto ended = std::async(std::launch::async, [&] { started.process->end_tree(0ms); });
    // The hang detector is far beyond the bound.
    ASSERT_EQ(ended.wait_for(std::chrono::duration_cast<std::chrono::milliseconds>(win::TASKKILL_LIMIT) * 10),
              std::future_status::ready);
    started.process->wait();
    EXPECT_TRUE(started.process->has_exited());
}

TEST(WindowsProcess, ATreeEndAsksFirstAndForcesOnlyAfterTheGraceTime) {
    struct Case {
        const char* what;
        std::vector<std::string> switches;
        std::chrono::milliseconds grace;
        DWORD code;  // 0: it ended itself; 1: the job was ended
    };
    // A child that exits 200 ms after the request ends well within 30 s and reports 0; one that
    // ignores it still runs after 300 ms, so the job is ended and it reports 1.
    const Case cases[] = {
        {"answers the request", {"--slow-exit", "200"}, 30000ms, 0},
        {"ignores it", {"--ignore-term"}, 300ms, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"server"};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        SpawnSpec spec = child(args);
        spec.own_tree = true;
        auto started = orvane::platform::spawn(spec);
        ASSERT_NE(started.process, nullptr) << started.error;
        auto err = started.process->take_stderr();
        EXPECT_EQ(first_line(*err), "main: loading model");  // its Ctrl+C handler is in place
        started.process->end_tree(c.grace);
        const auto status = started.process->wait();
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(static_cast<DWORD>(status.code), c.code);
    }
}

TEST(WindowsProcess, BatchFilesRunThroughTheInterpreterWithoutInjection) {
    wintest::TempFolder temp;
    // show.bat echoes its first two arguments in brackets, so an argument that broke out of its
    // quotes would show up as another command's output.
    ASSERT_TRUE(temp.file(L"show.bat", "@echo off\r\necho one=[%1]\r\necho two=[%2]\r\n"));
    SpawnSpec spec;
    spec.program = temp.text() + "\\show.bat";
    spec.args = {"a&echo INJECTED", "b|echo PIPED"};
    spec.stdin_mode = StdinMode::Null;
    const RunOutput run = orvane::platform::run_to_end(spec, RUN_LIMIT);
    ASSERT_TRUE(run.started) << run.error;
    // A line starting with INJECTED or PIPED would mean that & or | ran as a command; the first
    // argument must arrive as one quoted string instead.
    EXPECT_EQ(run.out.find("\nINJECTED"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\nPIPED"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("one=[\"a&echo INJECTED\"]"), std::string::npos) << run.out;

    // An argument with a line end cannot be given to a batch file: refused, nothing runs.
    spec.args = {"a\r\necho INJECTED"};
    const auto refused = orvane::platform::spawn(spec);
    EXPECT_EQ(refused.process, nullptr);
    EXPECT_FALSE(refused.error.empty());
}

// The line written for the interpreter, read by cmd.exe itself and handed on to a
// program, gives that program exactly the arguments: nothing expanded, nothing cut.
TEST(WindowsProcess, TheInterpretersLineHandsOnEveryArgumentWhole) {
    // args[0] is the child's mode word; the rest cover a variable reference, & and quote
    // breakouts, a trailing backslash, an empty argument, a blank, cmd's special characters and a
    // percent sign.
    const std::vector<std::string> args = {"args", "%PATH%",    "a&echo INJECTED", "x\"&echo INJ2", "dir\\",
                                           "",     "two words", "(x)^!y!<z>",      "100%"};
    const auto line = orvane::platform::windows_cmdline::batch_command_line(wintest::child_program(), args);
    ASSERT_TRUE(line.ok) << line.error;
    wintest::TempFolder temp;
    const std::wstring out_path = temp.sub(L"out.txt");
    // The output file and the null device are opened inheritable because bInheritHandles is TRUE
    // below; STARTF_USESTDHANDLES hands them to the child, with both output streams going to the
    // one file.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE out = CreateFileW(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0,
                                   nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                     0, nullptr);
    startup.hStdInput = input;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION info{};
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // CreateProcessW may write into its command line, so the line is held in a modifiable
    // std::wstring and passed as command.data().
    std::wstring command = orvane::platform::win::widen(line.text);
    ASSERT_TRUE(CreateProcessW((std::wstring(system) + L"\\cmd.exe").c_str(), command.data(), nullptr, nullptr, TRUE,
                               CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info));
    CloseHandle(out);
    CloseHandle(input);
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    // Starts at 99 so a failed GetExitCodeProcess cannot pass for exit code 0.
    DWORD code = 99;
    GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    std::string expected;
    // Starts at 1 because args[0] is the mode word, which the child does not print.
    for (std::size_t i = 1; i < args.size(); ++i) expected += hex_line(args[i]) + "\n";
    EXPECT_EQ(wintest::read_file(out_path), expected) << line.text;
}

TEST(WindowsProcess, TheHelpRunTakesBatchFiles) {
    wintest::TempFolder temp;
    // The batch file echoes its first argument and writes the option line to standard error with
    // 1>&2.
    ASSERT_TRUE(temp.file(L"llama-help.cmd", "@echo off\r\necho usage: %1\r\necho   -m, --model FNAME 1>&2\r\n"));
    const orvane::core::HelpResult result = orvane::core::extract_help(temp.text() + "\\llama-help.cmd");
    ASSERT_TRUE(result.success) << result.error;
    // "usage: --help" shows that --help was passed as the first argument; finding the stderr line
    // too shows both streams end up in output.
    EXPECT_NE(result.output.find("usage: --help"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("--model FNAME"), std::string::npos) << result.output;

    // A missing program fails with the system's file-not-found code 2 in the error text.
    const orvane::core::HelpResult missing = orvane::core::extract_help(temp.text() + "\\nothing.exe");
    EXPECT_FALSE(missing.success);
    EXPECT_NE(missing.error.find(" (os error 2)"), std::string::npos) << missing.error;
}

}  // namespace
