#pragma once
// Folder listings: the entries of one folder with their kinds, and whether a path names
// an existing folder or file. No call throws; failures come back as values.
//
// Paths and names here are in the platform's own form, which the other calls of this
// header take back unchanged:
//   POSIX: the bytes the file system holds (not necessarily valid UTF-8);
//   Windows: UTF-8 of the UTF-16 name, an unpaired surrogate written in its generalized
//            three-byte form so that the path still reaches the file.
// Turning a name into display text (U+FFFD where it is not valid) is the caller's job.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

enum class EntryKind {
    File,    // a regular file
    Folder,  // a folder (never a link to one)
    Link,    // a symbolic link; on Windows also a name-surrogate reparse point (junction)
    Other,   // anything else: device, socket, pipe...
};

struct DirEntry {
    std::string name;  // the entry's own name, platform form
    EntryKind kind = EntryKind::Other;
    // Size and execute permission of a File, filled when `details` is true (see list_dir).
    bool details = false;
    std::uint64_t size = 0;   // size in bytes as the file system reports it
    bool executable = false;  // as is_executable_file says
};

struct DirListing {
    bool ok = false;
    int error_code = 0;  // the system's error number when !ok
    std::string error;   // the system's text when !ok
    // In the order the file system lists them; no "." or "..". When the listing failed
    // part way, the entries read before the failure.
    std::vector<DirEntry> entries;
};

// Decides from an entry's name whether its size and permissions are needed. Empty: never.
using WantsDetails = std::function<bool(std::string_view name)>;

// Lists the folder `path` (links in `path` itself are followed). Entries are not sorted.
// Each File entry whose name `wants_details` accepts gets `details` filled; an entry whose
// kind or details cannot be read (it vanished meanwhile) is left out of the listing.
DirListing list_dir(const std::string& path, const WantsDetails& wants_details = {});

// True when `path` names an existing folder, links followed.
bool is_existing_folder(const std::string& path);

// True when `path` names an existing regular file, links followed.
bool is_existing_file(const std::string& path);

// True when `path` names an existing regular file that this user may execute, links
// followed: the one rule for an executable, in the folder walk, the PATH probe and the
// program search. Linux: the permission the system grants this user (access X_OK), not
// just any execute bit; Windows: every existing file.
bool is_executable_file(const std::string& path);

}  // namespace orvane::platform
