#include "shell/save_file.hpp"

#include <QSaveFile>

namespace orvane::shell {

namespace {

constexpr QFileDevice::Permissions kScriptMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

}  // namespace

bool is_script(const QByteArray& bytes) { return bytes.startsWith("#!"); }

bool write_file_whole(const QString& path, const QByteArray& bytes, QString& error) {
    QSaveFile file(path);
    const auto failed = [&] {
        error = QStringLiteral("Could not save ") + path + QStringLiteral(": ") + file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return failed();
    if (file.write(bytes) != bytes.size()) {
        failed();
        file.cancelWriting();
        return false;
    }
    // The mode goes on the new content before it takes the file's name, so the file is
    // never seen with the content but without the mode.
    if (is_script(bytes) && !file.setPermissions(kScriptMode)) {
        failed();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) return failed();
    return true;
}

}  // namespace orvane::shell
