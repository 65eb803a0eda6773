#pragma once
// Writing a file the user chose: whole or not at all.

#include <QByteArray>
#include <QString>

namespace orvane::shell {

// True when `bytes` begin with an interpreter line ("#!"), as the exported shell
// launcher does: such a file is saved executable, so that it runs as it is.
bool is_script(const QByteArray& bytes);

// Replaces `path` with exactly `bytes`. A script is saved with mode 0755 (read, write
// and run by its owner, read and run by everyone else); any other file keeps the usual
// mode. On failure the old file (if any) is untouched and `error` says what failed.
bool write_file_whole(const QString& path, const QByteArray& bytes, QString& error);

}  // namespace orvane::shell
