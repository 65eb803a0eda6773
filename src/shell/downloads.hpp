#pragma once
// Downloads the page starts itself (the console's log file): the engine fetches the
// bytes into a private folder, then the user picks the place in the native save dialog
// and the file is written there whole or not at all. Every other download is refused.

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;

namespace orvane::shell {

class Dialogs;

// True for the address of data the page made itself: a blob: of the program's origin.
bool is_page_made_address(const QUrl& url);

class Downloads : public QObject {
    Q_OBJECT
public:
    Downloads(QWebEngineProfile& profile, Dialogs& dialogs, QObject* parent = nullptr);
    // Only downloads started by this page are taken.
    void set_page(QWebEnginePage* page) { page_ = page; }

private:
    void requested(QWebEngineDownloadRequest* download);
    void fetched(QWebEngineDownloadRequest* download, const QString& suggested_name);
    void fail(const QString& name, const QString& why);

    Dialogs& dialogs_;
    QPointer<QWebEnginePage> page_;
    QTemporaryDir fetch_dir_;
    quint64 next_ = 0;
};

}  // namespace orvane::shell
