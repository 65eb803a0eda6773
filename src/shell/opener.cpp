/*
 * Opens an address with the system's handler only when the core address rule accepts it and Qt
 * parses it strictly.
 */
#include "shell/opener.hpp"

#include <QDesktopServices>
#include <QUrl>

#include "core/host_permissions.hpp"

namespace orvane::shell {

bool Opener::open(const QString& url) {
    if (!core::is_openable_address(url.toStdString())) return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    return QDesktopServices::openUrl(parsed);
}

}  // namespace orvane::shell
