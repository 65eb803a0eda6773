// Folder listings on Linux: opendir/readdir, the kind from d_type when the file system
// gives it, fstatat without following links otherwise and for the details asked for.

#include "platform/dir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane::platform {

namespace {

// Used only when d_type could not give the kind, or on the stat made for details; since that stat
// does not follow links, a link is seen as a Link and not as its target.
EntryKind kind_of_mode(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

// Answers false only for DT_UNKNOWN, leaving `kind` untouched so the caller must stat; sockets,
// fifos and devices become Other.
bool kind_of_dtype(unsigned char type, EntryKind& kind) {
    switch (type) {
    case DT_REG: kind = EntryKind::File; return true;
    case DT_DIR: kind = EntryKind::Folder; return true;
    case DT_LNK: kind = EntryKind::Link; return true;
    case DT_UNKNOWN: return false;
    default: kind = EntryKind::Other; return true;
    }
}

}  // namespace

DirListing list_dir(const std::string& path, const WantsDetails& wants_details) {
    DirListing listing;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        listing.error_code = errno;
        listing.error = std::strerror(listing.error_code);
        return listing;
    }
    const int dir_fd = ::dirfd(dir);
    for (;;) {
        // readdir answers null both at the end and on failure, so only a cleared errno tells them
        // apart.
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (item == nullptr) {
            if (errno != 0) {
                // The folder could not be read to its end: what was read stays, the
                // failure is reported.
                listing.error_code = errno;
                listing.error = std::strerror(listing.error_code);
                ::closedir(dir);
                return listing;
            }
            break;
        }
        const char* name = item->d_name;
        // Skips exactly "." and ".."; names such as ".x" or "..x" are listed.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;

        DirEntry entry;
        entry.name = name;
        struct stat info {};
        bool have_stat = false;
        if (!kind_of_dtype(item->d_type, entry.kind)) {
            // An entry that vanished between readdir and the stat is dropped, not listed without a
            // kind.
            if (::fstatat(dir_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            have_stat = true;
            entry.kind = kind_of_mode(info.st_mode);
        }
        // Details are fetched only for regular files the callback asks for; an empty callback asks
        // for none.
        if (entry.kind == EntryKind::File && wants_details && wants_details(entry.name)) {
            if (!have_stat) {
                // A second stat only when d_type gave the kind; an entry that is no longer a file
                // is listed with its new kind and no details.
                if (::fstatat(dir_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
                entry.kind = kind_of_mode(info.st_mode);  // replaced meanwhile
                if (entry.kind != EntryKind::File) {
                    listing.entries.push_back(std::move(entry));
                    continue;
                }
            }
            entry.details = true;
            entry.size = static_cast<std::uint64_t>(info.st_size);
            entry.executable = ::faccessat(dir_fd, name, X_OK, 0) == 0;
        }
        listing.entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // Set only when readdir reached the end; on a read failure `ok` stays false though the entries
    // read so far are kept.
    listing.ok = true;
    return listing;
}

// stat follows links, so a link to a folder counts here, unlike in list_dir.
bool is_existing_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_existing_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_executable_file(const std::string& path) { return is_existing_file(path) && ::access(path.c_str(), X_OK) == 0; }

}  // namespace orvane::platform
