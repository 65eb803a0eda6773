#include "shell/save_file.hpp"

#include <QSaveFile>

namespace orvane::shell {

bool is_script(const QByteArray& bytes) { return bytes.startsWith("#!"); }

bool write_file_whole(const QString& path, const QByteArray& bytes, QString& error) {
    QSaveFile file(path);
    const auto failed = [&] {
        error = QStringLiteral("Could not save ") + path + QStringLiteral(": ") + file.errorString();
        return false;
    };
    const auto cancelled = [&] {
        failed();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return failed();
    // The mode goes on before the content does (the new file takes a replaced file's own
    // mode, or the usual one, when it is made), so the content is never readable by others.
    if (!file.setPermissions(is_script(bytes) ? SAVED_SCRIPT_MODE : SAVED_FILE_MODE)) return cancelled();
    if (file.write(bytes) != bytes.size()) return cancelled();
    if (!file.commit()) return failed();
    return true;
}

}  // namespace orvane::shell
