// A small Windows program that the Windows tests start as a child. What it does is chosen
// by its first argument, or by its own file name when it stands in for a system program:
//   args A B ...   one line per argument: its UTF-8 bytes in hex ("-" for an empty one)
//   tree [exit]    starts "win_child sleep" as a grandchild, prints "grandchild <pid>",
//                  then sleeps (or exits at once with "exit")
//   sleep          sleeps until it is ended
//   print O E N    writes O to standard output, E to standard error, exits with code N
//   stdin          reads standard input to its end, prints "read <bytes>"
//   flood N        writes N bytes to standard output and N to standard error, in turns
//   console        "window no, console yes": whether it has a console window, and a console
//   server ...     the stand-in server with the switches of tests/fixtures/standin_switches.hpp
//                  (no HTTP): its output, its start-up lines, Ctrl+C as the request to stop
//   powershell.exe / nvidia-smi.exe / taskkill.exe (by file name): prints the file named by
//   ORVANE_STANDIN_OUT, writes its arguments (as under "args") into ORVANE_STANDIN_ARGS
//   when set, and exits with ORVANE_STANDIN_EXIT (0 when unset); with ORVANE_STANDIN_HANG
//   set it never ends.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "standin_switches.hpp"

namespace {

void write_out(HANDLE handle, const std::string& text) {
    DWORD written = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (!WriteFile(handle, text.data() + at, static_cast<DWORD>(text.size() - at), &written, nullptr)) return;
        at += written;
    }
}

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::string hex_lines(int argc, wchar_t** argv, int from) {
    std::string lines;
    static const char digits[] = "0123456789abcdef";
    for (int i = from; i < argc; ++i) {
        const std::string bytes = utf8(argv[i]);
        if (bytes.empty()) lines += '-';
        for (const char c : bytes) {
            lines += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
            lines += digits[static_cast<unsigned char>(c) & 0xF];
        }
        lines += '\n';
    }
    return lines;
}

std::wstring env(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD got = GetEnvironmentVariableW(name, buffer, 32768);
    return got > 0 && got < 32768 ? std::wstring(buffer, got) : std::wstring();
}

std::string read_file(const std::wstring& path) {
    std::string content;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
    CloseHandle(file);
    return content;
}

void write_file(const std::wstring& path, const std::string& content) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    write_out(file, content);
    CloseHandle(file);
}

int stand_in(int argc, wchar_t** argv) {
    const std::wstring args_file = env(L"ORVANE_STANDIN_ARGS");
    if (!args_file.empty()) write_file(args_file, hex_lines(argc, argv, 1));
    if (!env(L"ORVANE_STANDIN_HANG").empty()) Sleep(INFINITE);
    write_out(GetStdHandle(STD_OUTPUT_HANDLE), read_file(env(L"ORVANE_STANDIN_OUT")));
    const std::wstring code = env(L"ORVANE_STANDIN_EXIT");
    return code.empty() ? 0 : static_cast<int>(std::wcstol(code.c_str(), nullptr, 10));
}

// The stand-in server's state for its Ctrl+C handler.
std::atomic<int> g_stop_requests{0};
bool g_ignore_stop = false;
int g_slow_exit_ms = -1;

void write_text(DWORD stream, const char* text) { write_out(GetStdHandle(stream), std::string(text)); }

// Ctrl+C is the stop request (as for llama-server on Windows): once it cleans up and
// ends, a second one meanwhile ends it at once.
BOOL WINAPI on_stop_request(DWORD event) {
    if (event != CTRL_C_EVENT) return FALSE;
    if (g_ignore_stop) return TRUE;
    if (g_stop_requests.fetch_add(1) > 0) {
        write_text(STD_ERROR_HANDLE, orvane::standin::SECOND_INTERRUPT);
        ExitProcess(1);
    }
    write_text(STD_ERROR_HANDLE, orvane::standin::CLEANING_UP);
    if (g_slow_exit_ms > 0) Sleep(static_cast<DWORD>(g_slow_exit_ms));
    ExitProcess(0);
}

int serve(const std::wstring& self, int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) args.push_back(utf8(argv[i]));
    const orvane::standin::Switches sw = orvane::standin::read_switches(args);
    g_ignore_stop = sw.ignore_term;
    g_slow_exit_ms = sw.slow_exit_ms;
    SetConsoleCtrlHandler(on_stop_request, TRUE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);

    if (sw.spawn_child) {
        // On the server's console, so that its Ctrl+C reaches the child too.
        std::wstring command = L"\"" + self + L"\" sleep";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
            if (!sw.child_pid_file.empty()) {
                const std::wstring file(sw.child_pid_file.begin(), sw.child_pid_file.end());
                write_file(file + L".tmp", std::to_string(info.dwProcessId) + "\n");
                MoveFileExW((file + L".tmp").c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
            }
        }
    }
    if (sw.print_args) {
        std::string text;
        for (int i = 0; i < argc; ++i) text += "ARG[" + utf8(argv[i]) + "]\n";
        write_out(out, text);
    }
    for (const std::string& name : sw.print_env) write_out(out, orvane::standin::env_line(name));
    for (const auto& output : sw.outputs) {
        const HANDLE stream = output.stream == 2 ? err : out;
        if (output.flood >= 0)
            orvane::standin::write_flood(output.flood, [&](const std::string& text) { write_out(stream, text); });
        else
            write_out(stream, output.bytes);
    }
    write_out(err, "main: loading model\n");
    if (sw.exit_after_ms >= 0) {
        Sleep(static_cast<DWORD>(sw.exit_after_ms));
        ExitProcess(static_cast<UINT>(sw.exit_code));
    }
    write_out(err, "main: model loaded\nmain: server is listening on http://" + sw.host + ":" +
                       std::to_string(sw.port) + " - starting the main loop\n");
    Sleep(INFINITE);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    wchar_t self[MAX_PATH];
    const DWORD self_length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring name(self, self_length);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
    if (name == L"powershell.exe" || name == L"nvidia-smi.exe" || name == L"taskkill.exe") return stand_in(argc, argv);

    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"args") {
        write_out(out, hex_lines(argc, argv, 2));
        return 0;
    }
    if (mode == L"console") {
        // GetConsoleCP answers 0 when the process has no console at all.
        write_out(out, std::string(GetConsoleWindow() != nullptr ? "window yes" : "window no") +
                           (GetConsoleCP() != 0 ? ", console yes\n" : ", console no\n"));
        return 0;
    }
    if (mode == L"server") return serve(std::wstring(self, self_length), argc, argv);
    if (mode == L"tree") {
        std::wstring command = L"\"" + std::wstring(self, self_length) + L"\" sleep";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &startup, &info)) {
            write_out(out, "grandchild failed\n");
            return 3;
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        write_out(out, "grandchild " + std::to_string(info.dwProcessId) + "\n");
        if (argc > 2 && std::wstring(argv[2]) == L"exit") return 0;
        Sleep(INFINITE);
        return 0;
    }
    if (mode == L"env" && argc > 2) {
        const DWORD size = GetEnvironmentVariableW(argv[2], nullptr, 0);
        if (size == 0) {
            write_out(out, "unset\n");
            return 0;
        }
        std::wstring value(size, L'\0');
        value.resize(GetEnvironmentVariableW(argv[2], value.data(), size));
        write_out(out, utf8(value.c_str()) + "\n");
        return 0;
    }
    if (mode == L"sleep") {
        Sleep(INFINITE);
        return 0;
    }
    if (mode == L"print" && argc > 4) {
        write_out(out, utf8(argv[2]));
        write_out(GetStdHandle(STD_ERROR_HANDLE), utf8(argv[3]));
        return static_cast<int>(std::wcstol(argv[4], nullptr, 10));
    }
    if (mode == L"flood" && argc > 2) {
        const unsigned long long total = std::wcstoull(argv[2], nullptr, 10);
        const std::string chunk(4096, 'x');
        for (unsigned long long done = 0; done < total; done += chunk.size()) {
            const std::string piece = chunk.substr(
                0, static_cast<std::size_t>(std::min<unsigned long long>(chunk.size(), total - done)));
            write_out(out, piece);
            write_out(GetStdHandle(STD_ERROR_HANDLE), piece);
        }
        return 0;
    }
    if (mode == L"stdin") {
        char buffer[4096];
        DWORD got = 0;
        unsigned long long total = 0;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) total += got;
        write_out(out, "read " + std::to_string(total) + "\n");
        return 0;
    }
    write_out(GetStdHandle(STD_ERROR_HANDLE), "win_child: unknown mode\n");
    return 2;
}
