// The page scheme's answers: which stored file a request gets, under which content type,
// and which requests fail.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/page_lookup.hpp"
#include "shell/scheme_handler.hpp"

using namespace orvane;
using shell::page_reply;
using shell::PageReply;
using Error = QWebEngineUrlRequestJob::Error;

namespace {

// The document has a <head> so that the policy meta can be placed right after it.
const QByteArray kIndex = "<!doctype html><html><head><title>Orvane</title></head><body></body></html>";
const QByteArray kScript = "console.log('\xc3\xa9');\n";
// The length 16 keeps the embedded zero bytes, which the C-string constructor would cut off at the
// first one.
const QByteArray kIcon("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);

}  // namespace

class SchemeHandlerTest : public QObject {
    Q_OBJECT
private:
    // Owns the stored files for the whole test class, and removes them when the object is
    // destroyed.
    QTemporaryDir dir_;
    // root is the folder on disk. Only paths in keys are ever served, and keys may name a file
    // that is not there.
    shell::PageAssets assets_;

    // Writes the file, creating any subfolders first, and then lists its key so it can be served.
    void store(const QString& key, const QByteArray& bytes) {
        const QString path = dir_.filePath(key);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        assets_.keys.insert(key);
    }
    // Every lookup here uses the method "GET".
    PageReply get(const QString& address) const { return page_reply(QUrl(address), "GET", assets_); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        assets_.root = dir_.path();
        store(QStringLiteral("index.html"), kIndex);
        store(QStringLiteral("assets/app-1a2b.js"), kScript);
        store(QStringLiteral("icons/tray.png"), kIcon);
        store(QStringLiteral("guide/index.html"), kIndex);
        store(QStringLiteral("notes/read me.txt"), "notes");
        // Listed without a file, this key gives the listed-but-missing case.
        assets_.keys.insert(QStringLiteral("assets/gone.css"));  // listed, but its file is not there
    }

    void servesStoredFilesWithTheirType_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        // Every HTML document is served with the policy meta added, so the expected body is the
        // index after with_policy_meta, not kIndex itself.
        const QByteArray html = QByteArray::fromStdString(core::with_policy_meta(kIndex.toStdString()));
        QTest::newRow("root") << "orvane://app/" << QByteArray("text/html; charset=utf-8") << html;
        // An address with no path gets index.html, the same as "/".
        QTest::newRow("no path") << "orvane://app" << QByteArray("text/html; charset=utf-8") << html;
        QTest::newRow("script") << "orvane://app/assets/app-1a2b.js" << QByteArray("text/javascript; charset=utf-8")
                                << kScript;
        // The path is percent-decoded before lookup, so %20 finds "read me.txt".
        QTest::newRow("percent-encoded") << "orvane://app/notes/read%20me.txt"
                                         << QByteArray("text/plain; charset=utf-8") << QByteArray("notes");
        // Binary types carry no charset parameter.
        QTest::newRow("binary, no charset") << "orvane://app/icons/tray.png" << QByteArray("image/png") << kIcon;
        // A path ending in "/" is served that folder's index.html.
        QTest::newRow("a folder's index") << "orvane://app/guide/" << QByteArray("text/html; charset=utf-8") << html;
        // The query is ignored when looking up the key.
        QTest::newRow("query ignored") << "orvane://app/assets/app-1a2b.js?v=2"
                                       << QByteArray("text/javascript; charset=utf-8") << kScript;
        // A path of the page's own routing gets the page itself.
        QTest::newRow("unknown path") << "orvane://app/settings/models" << QByteArray("text/html; charset=utf-8")
                                      << html;
    }

    void servesStoredFilesWithTheirType() {
        QFETCH(QString, address);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        const PageReply reply = get(address);
        QCOMPARE(reply.error, QWebEngineUrlRequestJob::NoError);
        QCOMPARE(reply.content_type, type);
        QCOMPARE(reply.body, body);
    }

    // The meta must sit right after <head> and come before <title>.
    void theDocumentDeclaresThePolicyFirst() {
        const PageReply reply = get(QStringLiteral("orvane://app/index.html"));
        const QByteArray meta = "<head><meta http-equiv=\"Content-Security-Policy\" content=\"" +
                                QByteArray::fromStdString(core::page_policy_for_meta()) + "\">";
        QVERIFY2(reply.body.contains(meta), reply.body.constData());
        QVERIFY(reply.body.indexOf(meta) < reply.body.indexOf("<title>"));
    }

    void refusesWhatIsNotThePagesOwn_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<Error>("error");
        const QByteArray get = "GET";
        QTest::newRow("another host") << "orvane://other/index.html" << get << Error::UrlNotFound;
        QTest::newRow("a port") << "orvane://app:8080/index.html" << get << Error::UrlNotFound;
        QTest::newRow("user info") << "orvane://me@app/index.html" << get << Error::UrlNotFound;
        QTest::newRow("another scheme") << "https://app/index.html" << get << Error::UrlNotFound;
        // The method is compared exactly, so only upper-case "GET" is allowed and "get" is denied.
        QTest::newRow("POST") << "orvane://app/index.html" << QByteArray("POST") << Error::RequestDenied;
        QTest::newRow("lower-case get") << "orvane://app/index.html" << QByteArray("get") << Error::RequestDenied;
        QTest::newRow("listed but missing") << "orvane://app/assets/gone.css" << get << Error::RequestFailed;
    }

    void refusesWhatIsNotThePagesOwn() {
        QFETCH(QString, address);
        QFETCH(QByteArray, method);
        QFETCH(Error, error);
        const PageReply reply = page_reply(QUrl(address), method, assets_);
        QCOMPARE(reply.error, error);
        // An error reply never carries a body.
        QVERIFY(reply.body.isEmpty());
    }

    // Without index.html listed, there is no page to fall back to, so unknown paths and the root
    // are not found, while listed files are still served.
    void anUnknownPathWithoutAPageIsNotFound() {
        shell::PageAssets bare;
        bare.root = dir_.path();
        bare.keys.insert(QStringLiteral("assets/app-1a2b.js"));
        QCOMPARE(page_reply(QUrl(QStringLiteral("orvane://app/settings")), "GET", bare).error, Error::UrlNotFound);
        QCOMPARE(page_reply(QUrl(QStringLiteral("orvane://app/")), "GET", bare).error, Error::UrlNotFound);
        QCOMPARE(page_reply(QUrl(QStringLiteral("orvane://app/assets/app-1a2b.js")), "GET", bare).body, kScript);
    }

    void pageAddressesAreOwn() {
        QVERIFY(shell::is_own_origin(shell::page_url(QStringLiteral("index.html"))));
        QCOMPARE(shell::page_url(QStringLiteral("index.html")).toString(), QStringLiteral("orvane://app/index.html"));
    }
};

QTEST_MAIN(SchemeHandlerTest)
#include "scheme_handler_test.moc"
