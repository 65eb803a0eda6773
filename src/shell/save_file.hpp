#pragma once
// Writing a file the user chose: whole or not at all, readable by its owner only.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace orvane::shell {

// A saved file may hold a secret (an exported launcher carries the API key): it is the
// owner's alone. A script (its bytes begin with an interpreter line, "#!", as the
// exported shell launcher does) may also be run by its owner, so that it runs as it is.
inline constexpr QFileDevice::Permissions SAVED_FILE_MODE = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions SAVED_SCRIPT_MODE = SAVED_FILE_MODE | QFileDevice::ExeOwner;

// True when `bytes` begin with an interpreter line ("#!").
bool is_script(const QByteArray& bytes);

// Replaces `path` with exactly `bytes`, in the mode above whatever mode a file of that
// name had (where the system has such modes). On failure the old file (if any) is
// untouched and `error` says what failed.
bool write_file_whole(const QString& path, const QByteArray& bytes, QString& error);

}  // namespace orvane::shell
