#pragma once
// Writing a file the user chose: whole or not at all.

#include <QByteArray>
#include <QString>

namespace orvane::shell {

// Replaces `path` with exactly `bytes`. On failure the old file (if any) is untouched
// and `error` says what failed.
bool write_file_whole(const QString& path, const QByteArray& bytes, QString& error);

}  // namespace orvane::shell
