/*
 * Gives the Windows tests a few shared helpers: where the child program sits, whole-file reads and
 * writes, a temporary folder, and a temporary environment variable. The child program is expected
 * next to the running test executable, and its path is handed out as a narrow string. TempFolder
 * creates its folder in the constructor and deletes the whole tree in the destructor. ScopedEnv
 * changes a variable in the constructor and puts it back in the destructor, so nested instances
 * unwind in reverse order.
 */
#pragma once
// Helpers of the Windows tests: where the child program is, temporary folders, files.

#include <windows.h>

#include <string>

#include "platform/windows/wide.hpp"

namespace orvane::wintest {

// The folder of the running test executable, with a trailing backslash.
inline std::wstring own_folder() {
    wchar_t path[MAX_PATH];
    const DWORD got = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text(path, got);
    // The kept separator gives the trailing backslash; with no separator, npos + 1 wraps to 0 and
    // the result is empty.
    return text.substr(0, text.find_last_of(L"\\/") + 1);
}

inline std::string child_program() { return platform::win::wtf8(own_folder() + L"win_child.exe"); }

inline bool write_file(const std::wstring& path, const std::string& content) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Empty content skips WriteFile, and written stays 0, which matches a size of 0, so an empty
    // file counts as success.
    const BOOL ok = content.empty() ||
                    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    // A short write reports false even though the file was created.
    return ok && written == content.size();
}

inline std::string read_file(const std::wstring& path) {
    std::string content;
    // The wide sharing flags let this read a file that another process still holds open for
    // writing or deleting.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    // A missing file gives an empty string, the same as an empty file.
    if (file == INVALID_HANDLE_VALUE) return content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
    CloseHandle(file);
    return content;
}

// A new folder under the system's temporary folder (under Wine: on the Linux side's
// drive when TMP points there), removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        // ORVANE_WIN_TEMP (set by the test script: a folder on the Linux side's Z: drive),
        // else the system's temporary folder.
        wchar_t base[MAX_PATH + 1];
        // The size passed is MAX_PATH - 1 so the buffer keeps two spare slots for an added
        // backslash and the terminator; a value too long or unset falls back to the system folder.
        const DWORD given = GetEnvironmentVariableW(L"ORVANE_WIN_TEMP", base, MAX_PATH - 1);
        if (given > 0 && given < MAX_PATH - 1) {
            // For example, "Z:\tmp" (6 characters) gets a backslash at index 6 and a terminator at
            // index 7.
            if (base[given - 1] != L'\\') base[given] = L'\\', base[given + 1] = L'\0';
        } else {
            GetTempPathW(MAX_PATH + 1, base);
        }
        // Mixing the tick count with the process id spreads parallel test processes over different
        // names; a name that is taken moves on to n + 1, and any other error stops the loop.
        for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
            path_ = std::wstring(base) + L"orvane-win-" + std::to_wstring(n);
            if (CreateDirectoryW(path_.c_str(), nullptr)) break;
            if (GetLastError() != ERROR_ALREADY_EXISTS) break;
        }
    }
    ~TempFolder() { remove_tree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    std::string text() const { return platform::win::wtf8(path_); }
    std::wstring sub(const std::wstring& relative) const { return path_ + L"\\" + relative; }

    // Creates each level of the relative path in turn and ignores failures, since levels that
    // already exist fail too; success is judged only by the final path being a folder. For
    // example, "a\b" first creates path\a, then path\a\b.
    bool folder(const std::wstring& relative) const {
        std::wstring at = path_;
        std::size_t start = 0;
        while (start <= relative.size()) {
            const std::size_t cut = relative.find(L'\\', start);
            at += L"\\" + relative.substr(start, cut - start);
            CreateDirectoryW(at.c_str(), nullptr);
            if (cut == std::wstring::npos) break;
            start = cut + 1;
        }
        const DWORD attributes = GetFileAttributesW(at.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    // Parent folders must already exist; the default content keeps the file non-empty.
    bool file(const std::wstring& relative, const std::string& content = "x") const {
        return write_file(sub(relative), content);
    }

private:
    // Works depth-first and removes each folder last, once it is empty. A directory that is a
    // reparse point is removed as a link without descending, so whatever it points to is never
    // emptied.
    static void remove_tree(const std::wstring& path) {
        WIN32_FIND_DATAW data;
        const HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring child = path + L"\\" + name;
                if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                    (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                    remove_tree(child);
                } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                    RemoveDirectoryW(child.c_str());
                } else {
                    DeleteFileW(child.c_str());
                }
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        RemoveDirectoryW(path.c_str());
    }

    std::wstring path_;
};

// Sets an environment variable for the test's lifetime, then puts the old value back.
class ScopedEnv {
public:
    // A result of 0 with any error other than "not found" counts as present, which separates an
    // empty value from an unset variable.
    ScopedEnv(const wchar_t* name, const std::wstring& value) : name_(name) {
        wchar_t buffer[32768];
        const DWORD got = GetEnvironmentVariableW(name, buffer, 32768);
        had_ = got > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
        if (had_) old_.assign(buffer, got);
        SetEnvironmentVariableW(name, value.c_str());
    }
    // Passing null deletes the variable, so a variable that did not exist before is removed again.
    ~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), had_ ? old_.c_str() : nullptr); }
    // Copies are deleted because two instances would each restore the value.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::wstring name_;
    std::wstring old_;
    bool had_ = false;
};

}  // namespace orvane::wintest
