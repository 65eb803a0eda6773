// Child processes on Windows: CreateProcessW with a command line quoted for the C runtime
// (batch files through cmd.exe), anonymous pipes for both output streams, the process
// placed in a job object of its own so that ending the job ends its whole tree. Ending a
// tree asks first (Ctrl+C to its console, console_stop_windows.cpp) and ends the job after
// the grace time.
//
// The job kills on close (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE): the program holds the only
// handle to it, so when the program ends, however it ends, the system ends the child and
// all it started. A process object is dropped only once its process has ended; what the
// process left behind in its job goes with it.

#include "platform/windows/process_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <mutex>
#include <thread>

#include "platform/env.hpp"
#include "platform/start_errors.hpp"
#include "platform/windows/wide.hpp"
#include "platform/windows_cmdline.hpp"

namespace orvane::platform {

namespace {

constexpr std::size_t COMMAND_LINE_LIMIT = 32767;  // UTF-16 units, terminator included

void close_handle(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
}

std::wstring system_folder() {
    wchar_t buffer[MAX_PATH + 1];
    const UINT got = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    if (got == 0 || got > MAX_PATH) return L"C:\\Windows\\System32";
    return std::wstring(buffer, got);
}

class WinPipe final : public Pipe {
public:
    explicit WinPipe(HANDLE handle) : handle_(handle) {}

    void cancel() override {
        cancelled_ = true;
        CancelIoEx(handle_, nullptr);
    }

    ~WinPipe() override { close_handle(handle_); }
    WinPipe(const WinPipe&) = delete;
    WinPipe& operator=(const WinPipe&) = delete;

protected:
    long read_some(char* buffer, std::size_t size) override {
        DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        for (;;) {
            if (cancelled_) {
                // Once cancelled, the pipe still gives what it holds, and no more.
                DWORD held = 0;
                if (!PeekNamedPipe(handle_, nullptr, 0, nullptr, &held, nullptr) || held == 0) return 0;
                want = std::min(want, held);
            }
            DWORD got = 0;
            if (ReadFile(handle_, buffer, want, &got, nullptr)) {
                if (got == 0 && want != 0) continue;  // a zero-length write, not the end
                return static_cast<long>(got);
            }
            const DWORD code = GetLastError();
            if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
            if (code == ERROR_OPERATION_ABORTED && cancelled_) continue;
            return -1;
        }
    }

private:
    HANDLE handle_;
    std::atomic<bool> cancelled_{false};
};

// The environment block of a child: the program's own variables with `extra` laid over
// them (names compared without case, as Windows does), sorted as CreateProcess expects.
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::wstring> entries;
    if (wchar_t* own = GetEnvironmentStringsW()) {
        for (const wchar_t* at = own; *at; at += wcslen(at) + 1) entries.emplace_back(at);
        FreeEnvironmentStringsW(own);
    }
    const auto name_of = [](const std::wstring& entry) {
        // A leading "=" belongs to the name (the per-drive folders "=C:=C:\...").
        const std::size_t equals = entry.find(L'=', 1);
        std::wstring name = entry.substr(0, equals);
        for (auto& c : name) c = static_cast<wchar_t>(towupper(c));
        return name;
    };
    for (const auto& [key, value] : extra) {
        const std::wstring wide_key = win::widen(key);
        std::wstring upper = wide_key;
        for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
        std::erase_if(entries, [&](const std::wstring& entry) { return name_of(entry) == upper; });
        entries.push_back(wide_key + L"=" + win::widen(value));
    }
    std::sort(entries.begin(), entries.end(),
              [&](const std::wstring& a, const std::wstring& b) { return name_of(a) < name_of(b); });
    std::wstring block;
    for (const auto& entry : entries) {
        block += entry;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

void drain_into(Pipe* pipe, std::string* into) {
    if (!pipe) return;
    char buffer[4096];
    for (;;) {
        const long n = pipe->read(buffer, sizeof buffer);
        if (n <= 0) return;
        into->append(buffer, static_cast<std::size_t>(n));
    }
}

DWORD wait_ms(std::chrono::milliseconds limit) {
    const auto count = limit.count();
    return count <= 0 ? 0 : count >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(count);
}

class WinProcess final : public Process {
public:
    WinProcess(HANDLE process, HANDLE job, DWORD pid, HANDLE out, HANDLE err, std::string taskkill)
        : process_(process),
          job_(job),
          pid_(pid),
          out_(std::make_unique<WinPipe>(out)),
          err_(std::make_unique<WinPipe>(err)),
          taskkill_(std::move(taskkill)) {}
    ~WinProcess() override {
        close_handle(job_);
        close_handle(process_);
    }
    WinProcess(const WinProcess&) = delete;
    WinProcess& operator=(const WinProcess&) = delete;

    std::uint32_t pid() const override { return pid_; }
    std::unique_ptr<Pipe> take_stdout() override { return std::move(out_); }
    std::unique_ptr<Pipe> take_stderr() override { return std::move(err_); }

    ExitStatus wait() override {
        WaitForSingleObject(process_, INFINITE);
        ExitStatus status;
        DWORD code = 0;
        if (GetExitCodeProcess(process_, &code)) {
            status.exited = true;
            status.code = static_cast<int>(code);
        }
        return status;
    }

    // Asked first, as a user at its console asks (Ctrl+C), with `grace` to end; then the
    // job ends whatever is left, the process's own end included. Also after the process
    // ended by itself: what it left in its job goes then.
    void end_tree(std::chrono::milliseconds grace) override {
        if (grace.count() > 0 && !has_exited() && win::interrupt_console(pid_))
            WaitForSingleObject(process_, wait_ms(grace));
        if (job_ != nullptr && TerminateJobObject(job_, 1)) return;
        if (!has_exited()) end_outside_job();
    }

    bool has_exited() override { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }

    bool in_job() const { return job_ != nullptr; }

private:
    // Outside a job: taskkill ends the tree as far as it can see it, within TASKKILL_LIMIT
    // (past it taskkill itself is ended); whatever is still alive of the process itself
    // afterwards is ended directly.
    void end_outside_job() {
        SpawnSpec spec;
        spec.program = taskkill_.empty() ? win::wtf8(system_folder() + L"\\taskkill.exe") : taskkill_;
        spec.args = {"/pid", std::to_string(pid_), "/T", "/F"};
        spec.stdin_mode = StdinMode::Null;
        win::SpawnOptions options;
        options.creation_flags = 0;
        options.job = false;
        SpawnResult started = win::spawn_with(spec, options);
        if (started.process) {
            auto& taskkill = static_cast<WinProcess&>(*started.process);
            const std::unique_ptr<Pipe> out = taskkill.take_stdout();
            const std::unique_ptr<Pipe> err = taskkill.take_stderr();
            std::string ignored_out, ignored_err;
            try {
                // Its few lines are read so that it never waits on a full pipe; once it has
                // ended (or been ended) nothing holds the pipes and the reads end.
                std::thread out_reader(drain_into, out.get(), &ignored_out);
                std::thread err_reader(drain_into, err.get(), &ignored_err);
                if (WaitForSingleObject(taskkill.process_, wait_ms(win::TASKKILL_LIMIT)) != WAIT_OBJECT_0)
                    TerminateProcess(taskkill.process_, 1);
                out_reader.join();
                err_reader.join();
            } catch (const std::system_error&) {
                if (WaitForSingleObject(taskkill.process_, wait_ms(win::TASKKILL_LIMIT)) != WAIT_OBJECT_0)
                    TerminateProcess(taskkill.process_, 1);
            }
        }
        if (!has_exited()) TerminateProcess(process_, 1);
    }

public:
private:
private:
    HANDLE process_;
    HANDLE job_;
    DWORD pid_;
    std::unique_ptr<Pipe> out_;
    std::unique_ptr<Pipe> err_;
    std::string taskkill_;
};

// The standard input the child gets: the null device, or a copy of the program's own.
HANDLE child_stdin(StdinMode mode) {
    if (mode == StdinMode::Inherit) {
        const HANDLE own = GetStdHandle(STD_INPUT_HANDLE);
        HANDLE copy = nullptr;
        if (own != nullptr && own != INVALID_HANDLE_VALUE &&
            DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
            return copy;
        }
        // A program without a console has no input to share: the child reads nothing.
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    const HANDLE null_device = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                                           OPEN_EXISTING, 0, nullptr);
    return null_device == INVALID_HANDLE_VALUE ? nullptr : null_device;
}

}  // namespace

namespace win {

std::mutex& handles_mutex() {
    static std::mutex mutex;
    return mutex;
}

bool in_own_job(const Process& process) {
    const auto* windows = dynamic_cast<const WinProcess*>(&process);
    return windows != nullptr && windows->in_job();
}

SpawnResult spawn_with(const SpawnSpec& spec, const SpawnOptions& options) {
    SpawnResult result;
    const std::string& program = spec.program;
    if (!program.empty() && (program.back() == '\\' || program.back() == '/')) {
        result.error = "program path has no file name";
        return result;
    }
    std::string resolved = program;
    if (program.find_first_of("\\/:") == std::string::npos) {
        const std::optional<std::string> found = find_program(program);
        if (!found) {
            result.error = "program not found";
            return result;
        }
        resolved = *found;
    }

    std::wstring application;
    windows_cmdline::CommandLine line;
    if (windows_cmdline::is_batch_file(resolved)) {
        application = system_folder() + L"\\cmd.exe";
        line = windows_cmdline::batch_command_line(resolved, spec.args);
    } else {
        application = widen(resolved);
        line = windows_cmdline::program_command_line(resolved, spec.args);
    }
    if (!line.ok) {
        result.error = line.error;
        return result;
    }
    std::wstring command = widen(line.text);
    if (command.size() >= COMMAND_LINE_LIMIT) {
        result.error = "the command line is longer than Windows allows (32767 characters)";
        return result;
    }
    std::wstring folder;
    const wchar_t* folder_pointer = nullptr;
    if (spec.cwd && !spec.cwd->empty()) {
        folder = widen(*spec.cwd);
        folder_pointer = folder.c_str();
    }

    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
    if (!CreatePipe(&out_read, &out_write, &attributes, 0)) {
        result.error = error_text(GetLastError());
        return result;
    }
    if (!CreatePipe(&err_read, &err_write, &attributes, 0)) {
        result.error = error_text(GetLastError());
        close_handle(out_read);
        close_handle(out_write);
        return result;
    }
    PROCESS_INFORMATION info{};
    BOOL started = FALSE;
    DWORD start_error = 0;
    {
        const std::lock_guard lock(win::handles_mutex());
        // Inside the lock: the program's own standard input may be changed meanwhile
        // (interrupt_console) and must not be what a child inherits then.
        HANDLE input = child_stdin(spec.stdin_mode);
        HANDLE inherited[3];
        DWORD count = 0;
        for (HANDLE handle : {input, out_write, err_write}) {
            if (handle == nullptr) continue;
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            inherited[count++] = handle;
        }
        // Only these three handles reach the child, whatever else is inheritable.
        SIZE_T list_size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
        std::string list_memory(list_size, '\0');
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
        const bool have_list = list_size != 0 && InitializeProcThreadAttributeList(list, 1, 0, &list_size) &&
                               UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                         count * sizeof(HANDLE), nullptr, nullptr);

        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = have_list ? sizeof startup : sizeof startup.StartupInfo;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = input;
        startup.StartupInfo.hStdOutput = out_write;
        startup.StartupInfo.hStdError = err_write;
        DWORD flags = options.creation_flags;
        if (have_list) {
            startup.lpAttributeList = list;
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        }
        // Suspended until it is in its job, so nothing it starts can escape the job.
        if (options.job) flags |= CREATE_SUSPENDED;
        std::wstring environment;
        if (!spec.env.empty()) {
            environment = environment_block(spec.env);
            flags |= CREATE_UNICODE_ENVIRONMENT;
        }
        started = CreateProcessW(application.c_str(), command.data(), nullptr, nullptr, TRUE, flags,
                                 environment.empty() ? nullptr : environment.data(), folder_pointer,
                                 &startup.StartupInfo, &info);
        start_error = GetLastError();
        if (have_list) DeleteProcThreadAttributeList(list);
        close_handle(input);
        close_handle(out_write);
        close_handle(err_write);
    }
    if (!started) {
        close_handle(out_read);
        close_handle(err_read);
        // The system blames "the directory name" for a working folder it cannot use.
        result.error = start_error == ERROR_DIRECTORY && folder_pointer != nullptr
                           ? working_folder_error(*spec.cwd, error_text(start_error))
                           : error_text(start_error);
        return result;
    }

    HANDLE job = nullptr;
    if (options.job) {
        job = CreateJobObjectW(nullptr, nullptr);
        if (job != nullptr) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        if (job != nullptr && !AssignProcessToJobObject(job, info.hProcess)) close_handle(job);
        ResumeThread(info.hThread);
    }
    CloseHandle(info.hThread);
    result.process = std::make_unique<WinProcess>(info.hProcess, job, info.dwProcessId, out_read, err_read,
                                                  options.taskkill);
    return result;
}

}  // namespace win

SpawnResult spawn(const SpawnSpec& spec) {
    win::SpawnOptions options;
    // Every program gets a job: the server for its tree end, the short runs so that a run
    // that overstays its limit is ended with all it started.
    options.job = true;
    return win::spawn_with(spec, options);
}

// Every job kills on close, and closes with the program: nothing is left to do here.
void end_every_tree() {}

}  // namespace orvane::platform
