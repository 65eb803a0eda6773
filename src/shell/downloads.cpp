/*
 * Takes only downloads that the set page starts from blob: addresses of the program's own origin,
 * and never page saves. The engine fetches each one into a QTemporaryDir under a numbered name.
 * The bytes are read back and the fetched file deleted before Dialogs::save asks the user where to
 * put them. Every failure is shown in an error message box.
 */
#include "shell/downloads.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <optional>

#include "shell/dialogs.hpp"
#include "shell/save_file.hpp"
#include "shell/scheme_handler.hpp"

namespace orvane::shell {

bool is_page_made_address(const QUrl& url) {
    // blob:orvane://app/<id>: the origin is written inside the address.
    return url.scheme() == QLatin1String("blob") && is_own_origin(QUrl(url.path()));
}

Downloads::Downloads(QWebEngineProfile& profile, Dialogs& dialogs, QObject* parent)
    : QObject(parent), dialogs_(dialogs) {
    // The engine offers a download only during this signal: it is taken or dropped here.
    connect(&profile, &QWebEngineProfile::downloadRequested, this, &Downloads::requested);
}

void Downloads::requested(QWebEngineDownloadRequest* download) {
    // With no page set, or one since destroyed, every download is refused.
    const bool ours = page_ && download->page() == page_ && !download->isSavePageDownload() &&
                      is_page_made_address(download->url());
    if (!ours) {
        download->cancel();
        return;
    }
    const QString suggested = download->downloadFileName();
    // The folder is made at construction; if that failed, each download is refused with its error.
    if (!fetch_dir_.isValid()) {
        download->cancel();
        fail(suggested, QStringLiteral("no private folder to fetch it into: ") + fetch_dir_.errorString());
        return;
    }
    download->setDownloadDirectory(fetch_dir_.path());
    // Names run download-1, download-2, and so on, so the page-chosen name never becomes a path in
    // the folder.
    download->setDownloadFileName(QStringLiteral("download-%1").arg(++next_));
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this,
            [this, download, suggested] { fetched(download, suggested); });
    download->accept();
}

void Downloads::fetched(QWebEngineDownloadRequest* download, const QString& suggested_name) {
    // isFinishedChanged also fires on other changes; only the finished state is handled.
    if (!download->isFinished()) return;
    // Deferred, since the request is still read below.
    download->deleteLater();
    const QString fetched_path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    if (download->state() != QWebEngineDownloadRequest::DownloadCompleted) {
        // Removes whatever part was fetched.
        QFile::remove(fetched_path);
        fail(suggested_name, download->interruptReasonString());
        return;
    }
    QFile file(fetched_path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(suggested_name, file.errorString());
        QFile::remove(fetched_path);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // The file is gone before the dialog opens; the bytes live on in the callback's copy.
    QFile::remove(fetched_path);

    QStringList filters;
    const QString suffix = QFileInfo(suggested_name).suffix();
    // "console.log" gives the filter "LOG (*.log)"; a name without a suffix gives no filter, so
    // every file is shown.
    if (!suffix.isEmpty()) filters << suffix.toUpper() + QStringLiteral(" (*.") + suffix + QLatin1Char(')');
    dialogs_.save(suggested_name, filters, [this, bytes](const std::optional<QString>& path) {
        if (!path) return;  // cancelled: nothing is written
        QString error;
        // A failed write is reported, not retried.
        if (!write_file_whole(*path, bytes, error)) dialogs_.message(error, QString(), QStringLiteral("error"));
    });
}

void Downloads::fail(const QString& name, const QString& why) {
    dialogs_.message(QStringLiteral("Could not save ") + name + QStringLiteral(": ") + why, QString(),
                     QStringLiteral("error"));
}

}  // namespace orvane::shell
