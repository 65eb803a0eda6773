#include "shell/scheme_handler.hpp"

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "core/page_lookup.hpp"

namespace orvane::shell {

void register_page_scheme() {
    QWebEngineUrlScheme scheme(PAGE_SCHEME);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl page_url(const QString& key) {
    QUrl url;
    url.setScheme(QString::fromLatin1(PAGE_SCHEME));
    url.setHost(QString::fromLatin1(PAGE_HOST));
    url.setPath(QLatin1Char('/') + key);
    return url;
}

bool is_own_origin(const QUrl& url) {
    return url.scheme() == QLatin1String(PAGE_SCHEME) && url.host() == QLatin1String(PAGE_HOST) && url.port() == -1 &&
           url.userInfo().isEmpty();
}

PageSchemeHandler::PageSchemeHandler(const PageAssets& assets, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), assets_(assets) {}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (!is_own_origin(url)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The raw (still percent-encoded) path: the lookup decodes it once.
    const std::string path = url.path(QUrl::FullyEncoded).toStdString();
    const auto key = core::lookup_page_file(
        path, [this](const std::string& candidate) { return assets_.contains(QString::fromStdString(candidate)); });
    if (!key) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile file(assets_.resource_path(QString::fromStdString(*key)));
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    QByteArray body = file.readAll();
    const std::string_view type = core::content_type_for(*key);
    if (type == "text/html") {
        // Custom-scheme replies carry no headers of their own here, so the document
        // declares the policy itself, ahead of every script.
        const std::string html = core::with_policy_meta(
            std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        body = QByteArray(html.data(), static_cast<qsizetype>(html.size()));
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    QByteArray content_type(type.data(), static_cast<qsizetype>(type.size()));
    if (type.substr(0, 5) == "text/") content_type += "; charset=utf-8";
    job->reply(content_type, buffer);
}

}  // namespace orvane::shell
