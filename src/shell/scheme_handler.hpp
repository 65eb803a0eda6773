#pragma once
// Serves the stored page files to the web view under orvane://app/.

#include <QByteArray>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include "shell/app_context.hpp"

namespace orvane::shell {

inline constexpr char PAGE_SCHEME[] = "orvane";
inline constexpr char PAGE_HOST[] = "app";

// Registers the scheme with the web engine. Must run before the QApplication exists.
void register_page_scheme();

// The address of a stored page file, e.g. orvane://app/index.html.
QUrl page_url(const QString& key);

// True when `url` belongs to the program's own origin (orvane://app).
bool is_own_origin(const QUrl& url);

// The answer to one request of the page scheme: a stored file's bytes and content type,
// or the error the request fails with.
struct PageReply {
    QWebEngineUrlRequestJob::Error error = QWebEngineUrlRequestJob::NoError;
    QByteArray content_type;
    QByteArray body;
};

// Serves `method` `url` from `assets`: only GET on the program's own origin, a path the
// page lookup finds among the stored files; an HTML document gains the content policy.
PageReply page_reply(const QUrl& url, const QByteArray& method, const PageAssets& assets);

class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    PageSchemeHandler(const PageAssets& assets, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    const PageAssets& assets_;
};

}  // namespace orvane::shell
