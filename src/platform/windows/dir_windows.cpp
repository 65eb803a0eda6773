// Folder listings on Windows: FindFirstFileExW/FindNextFileW, whose records carry kind,
// size and reparse tag, so no further call per entry is needed. A reparse point whose tag
// is a name surrogate (symbolic link, junction) is a link; other reparse points (cloud
// placeholders, deduplicated files) are the file or folder they stand for.

#include "platform/dir.hpp"

#include <windows.h>

#include "platform/windows/wide.hpp"

namespace orvane::platform {

namespace {

// The reparse tag of an entry, read from the entry itself (not followed) when the listing
// did not carry it.
DWORD reparse_tag_of(const std::wstring& path) {
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    FILE_ATTRIBUTE_TAG_INFO info{};
    const BOOL ok = GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info);
    CloseHandle(handle);
    return ok ? info.ReparseTag : 0;
}

EntryKind kind_of(const WIN32_FIND_DATAW& data, const std::wstring& folder) {
    const DWORD attributes = data.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const DWORD tag = data.dwReserved0 != 0 ? data.dwReserved0 : reparse_tag_of(folder + data.cFileName);
        // A reparse point whose tag cannot be read is not followed either.
        if (tag == 0 || IsReparseTagNameSurrogate(tag)) return EntryKind::Link;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
    return EntryKind::File;
}

// The attributes of what `path` names, links followed; false when it cannot be opened.
bool followed_attributes(const std::string& path, DWORD& attributes) {
    if (path.empty()) return false;
    const HANDLE handle = CreateFileW(win::widen(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!ok) return false;
    attributes = info.dwFileAttributes;
    return true;
}

}  // namespace

DirListing list_dir(const std::string& path, const WantsDetails& wants_details) {
    DirListing listing;
    if (path.empty()) {
        listing.error_code = ERROR_PATH_NOT_FOUND;
        listing.error = win::error_text(ERROR_PATH_NOT_FOUND);
        return listing;
    }
    std::wstring folder = win::widen(path);
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    const std::wstring pattern = folder + L'*';

    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // An empty drive root has no "." entry, so nothing matches at all.
        if (code == ERROR_FILE_NOT_FOUND && is_existing_folder(path)) {
            listing.ok = true;
            return listing;
        }
        listing.error_code = static_cast<int>(code);
        listing.error = win::error_text(code);
        return listing;
    }
    for (;;) {
        const std::wstring_view name(data.cFileName);
        if (name != L"." && name != L"..") {
            DirEntry entry;
            entry.name = win::wtf8(name);
            entry.kind = kind_of(data, folder);
            if (entry.kind == EntryKind::File && wants_details && wants_details(entry.name)) {
                entry.details = true;
                entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
                entry.executable = true;
            }
            listing.entries.push_back(std::move(entry));
        }
        if (!FindNextFileW(find, &data)) {
            const DWORD code = GetLastError();
            if (code != ERROR_NO_MORE_FILES) {
                // Read part way: what was read stays, the failure is reported.
                listing.error_code = static_cast<int>(code);
                listing.error = win::error_text(code);
                FindClose(find);
                return listing;
            }
            break;
        }
    }
    FindClose(find);
    listing.ok = true;
    return listing;
}

bool is_existing_folder(const std::string& path) {
    DWORD attributes = 0;
    return followed_attributes(path, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_existing_file(const std::string& path) {
    DWORD attributes = 0;
    return followed_attributes(path, attributes) &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool is_executable_file(const std::string& path) { return is_existing_file(path); }

}  // namespace orvane::platform
