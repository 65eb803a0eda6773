// The environment and path rules on Windows: USERPROFILE, ';' between PATH folders,
// backslashes between components, PATHEXT for the program search.

#include "platform/env.hpp"

#include <windows.h>

#include <string_view>
#include <vector>

#include "platform/windows/wide.hpp"

namespace orvane::platform {

namespace {

// The whole value of a variable in UTF-16, or std::nullopt when it is not set.
std::optional<std::wstring> env_wide(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD got = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (got == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::wstring();  // set and empty
        }
        if (got < value.size()) {
            value.resize(got);
            return value;
        }
        value.resize(got);  // got is the size needed, terminator included
    }
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool is_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

OsFamily os_family() { return OsFamily::Windows; }

std::optional<std::string> env_text(const char* name) {
    const std::optional<std::wstring> value = env_wide(win::widen(name).c_str());
    if (!value) return std::nullopt;
    return win::utf8_strict(*value);
}

std::optional<std::string> current_dir() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD got = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (got == 0) return std::nullopt;
        if (got < buffer.size()) {
            buffer.resize(got);
            return win::wtf8(buffer);
        }
        buffer.resize(got);  // the size needed, terminator included; it may change meanwhile
    }
    return std::nullopt;
}

std::string path_join(const std::string& base, const std::string& component) {
    if (base.empty()) return component;
    if (base.back() == '\\' || base.back() == '/') return base + component;
    std::string joined;
    joined.reserve(base.size() + 1 + component.size());
    joined += base;
    joined += '\\';
    joined += component;
    return joined;
}

std::optional<std::string> find_program(const std::string& name) {
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return std::nullopt;
    const std::optional<std::wstring> path = env_wide(L"PATH");
    if (!path) return std::nullopt;

    // The name as given when it has an extension of its own, then with each PATHEXT one.
    std::vector<std::wstring> candidates;
    const std::wstring wide_name = win::widen(name);
    if (wide_name.find(L'.') != std::wstring::npos) candidates.push_back(wide_name);
    std::wstring extensions = env_wide(L"PATHEXT").value_or(L".COM;.EXE;.BAT;.CMD");
    if (extensions.empty()) extensions = L".COM;.EXE;.BAT;.CMD";
    std::wstring_view rest(extensions);
    for (;;) {
        const std::size_t cut = rest.find(L';');
        const std::wstring_view ext = rest.substr(0, cut);
        if (!ext.empty()) candidates.push_back(wide_name + std::wstring(ext));
        if (cut == std::wstring_view::npos) break;
        rest.remove_prefix(cut + 1);
    }

    std::wstring_view folders(*path);
    for (;;) {
        const std::size_t cut = folders.find(L';');
        std::wstring folder(folders.substr(0, cut));
        // A folder written in quotes (allowed in PATH on Windows) is taken without them.
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        if (!folder.empty()) {
            if (!is_separator(folder.back())) folder += L'\\';
            for (const std::wstring& candidate : candidates) {
                const std::wstring full = folder + candidate;
                if (is_file(full)) return win::wtf8(full);
            }
        }
        if (cut == std::wstring_view::npos) break;
        folders.remove_prefix(cut + 1);
    }
    return std::nullopt;
}

}  // namespace orvane::platform
