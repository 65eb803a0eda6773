#pragma once
// Serves the stored page files to the web view under orvane://app/.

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

class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    PageSchemeHandler(const PageAssets& assets, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    const PageAssets& assets_;
};

}  // namespace orvane::shell
