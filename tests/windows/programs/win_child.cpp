// A small Windows program that the Windows tests start as a child. What it does is chosen
// by its first argument, or by its own file name when it stands in for a system program:
//   args A B ...   one line per argument: its UTF-8 bytes in hex ("-" for an empty one)
//   console        "console yes" when the process has a console window, else "console no"
//   tree [exit]    starts "win_child sleep" as a grandchild, prints "grandchild <pid>",
//                  then sleeps (or exits at once with "exit")
//   sleep          sleeps until it is ended
//   print O E N    writes O to standard output, E to standard error, exits with code N
//   stdin          reads standard input to its end, prints "read <bytes>"
//   flood N        writes N bytes to standard output and N to standard error, in turns
//   powershell.exe / nvidia-smi.exe (by file name): prints the file named by
//   ORVANE_STANDIN_OUT, writes its arguments (as under "args") into ORVANE_STANDIN_ARGS
//   when set, and exits with ORVANE_STANDIN_EXIT (0 when unset).

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>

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
    write_out(GetStdHandle(STD_OUTPUT_HANDLE), read_file(env(L"ORVANE_STANDIN_OUT")));
    const std::wstring code = env(L"ORVANE_STANDIN_EXIT");
    return code.empty() ? 0 : static_cast<int>(std::wcstol(code.c_str(), nullptr, 10));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    wchar_t self[MAX_PATH];
    const DWORD self_length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring name(self, self_length);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
    if (name == L"powershell.exe" || name == L"nvidia-smi.exe") return stand_in(argc, argv);

    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"args") {
        write_out(out, hex_lines(argc, argv, 2));
        return 0;
    }
    if (mode == L"console") {
        write_out(out, GetConsoleWindow() != nullptr ? "console yes\n" : "console no\n");
        return 0;
    }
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
