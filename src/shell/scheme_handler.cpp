/*
 * Serves the stored page files to the web engine under a custom scheme. register_page_scheme must
 * run before the application object exists. PageSchemeHandler then answers each request through
 * page_reply, which checks origin and method, maps the path to a stored file, adds the content
 * policy to HTML and picks a content type. requestStarted turns that reply into either a failed
 * job or a read buffer owned by the job.
 */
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
    // Host syntax gives these addresses an origin of scheme and host. The secure flag marks the
    // scheme as potentially trustworthy, and local access lets it reach local content.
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

// A port or user info would give another-looking address on the same scheme and host, so both must
// be absent; for example, a URL with user info such as x@app is refused.
bool is_own_origin(const QUrl& url) {
    return url.scheme() == QLatin1String(PAGE_SCHEME) && url.host() == QLatin1String(PAGE_HOST) && url.port() == -1 &&
           url.userInfo().isEmpty();
}

PageSchemeHandler::PageSchemeHandler(const PageAssets& assets, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), assets_(assets) {}

PageReply page_reply(const QUrl& url, const QByteArray& method, const PageAssets& assets) {
    PageReply out;
    if (!is_own_origin(url)) {
        out.error = QWebEngineUrlRequestJob::UrlNotFound;
        return out;
    }
    // Only GET is served; any other method on the right origin fails as denied rather than not
    // found.
    if (method != "GET") {
        out.error = QWebEngineUrlRequestJob::RequestDenied;
        return out;
    }
    // The raw (still percent-encoded) path: the lookup decodes it once.
    const std::string path = url.path(QUrl::FullyEncoded).toStdString();
    // The lookup gets a membership test against the stored files and answers the stored key it
    // settled on, or nothing when no candidate exists.
    const auto key = core::lookup_page_file(
        path, [&assets](const std::string& candidate) { return assets.contains(QString::fromStdString(candidate)); });
    if (!key) {
        out.error = QWebEngineUrlRequestJob::UrlNotFound;
        return out;
    }
    QFile file(assets.resource_path(QString::fromStdString(*key)));
    // A key the lookup accepted whose resource still cannot be opened fails as a request failure,
    // kept apart from not found.
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QWebEngineUrlRequestJob::RequestFailed;
        return out;
    }
    out.body = file.readAll();
    const std::string_view type = core::content_type_for(*key);
    if (type == "text/html") {
        // Custom-scheme replies carry no headers of their own here, so the document
        // declares the policy itself, ahead of every script.
        const std::string html = core::with_policy_meta(
            std::string_view(out.body.constData(), static_cast<std::size_t>(out.body.size())));
        out.body = QByteArray(html.data(), static_cast<qsizetype>(html.size()));
    }
    out.content_type = QByteArray(type.data(), static_cast<qsizetype>(type.size()));
    // Every text type gets a UTF-8 charset, so text/html becomes "text/html; charset=utf-8"; other
    // types stay bare.
    if (type.substr(0, 5) == "text/") out.content_type += "; charset=utf-8";
    return out;
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    PageReply answer = page_reply(job->requestUrl(), job->requestMethod(), assets_);
    if (answer.error != QWebEngineUrlRequestJob::NoError) {
        job->fail(answer.error);
        return;
    }
    // The buffer is parented to the job, so it goes away with the job; it must be open for reading
    // before reply hands it over.
    auto* buffer = new QBuffer(job);
    buffer->setData(answer.body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(answer.content_type, buffer);
}

}  // namespace orvane::shell
