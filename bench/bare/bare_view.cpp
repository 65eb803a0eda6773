// The baseline of the start-up and memory benchmarks: the least a Qt web view program
// does that Orvane also does. One QWebEngineView on a named profile, a custom scheme
// serving one small page, and an echo object on a QWebChannel. Built with the same
// compiler flags as the program; run under the same display.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QObject>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace bare {

class Echo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public Q_SLOTS:
    QString echo(const QString& text) { return text; }
};

const char kPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>bare</title>
<script src="qrc:///qtwebchannel/qwebchannel.js"></script></head>
<body style="background:#050608;color:#f1f5f9;font-family:sans-serif">
<h1>Bare web view</h1><p id="echo">waiting</p>
<script>
new QWebChannel(qt.webChannelTransport, (ch) => {
  window.echo = ch.objects.echo;
  ch.objects.echo.echo('ready', (text) => { document.getElementById('echo').textContent = text; });
});
</script></body></html>)";

class PageScheme : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        auto* body = new QBuffer(job);
        body->setData(QByteArray(kPage));
        job->reply("text/html", body);
    }
};

}  // namespace bare

using bare::Echo;
using bare::PageScheme;

int main(int argc, char** argv) {
    QWebEngineUrlScheme scheme("bare");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);

    QApplication app(argc, argv);
    QWebEngineProfile profile("bare");
    PageScheme handler;
    profile.installUrlSchemeHandler("bare", &handler);

    QWebEngineView view;
    auto* page = new QWebEnginePage(&profile, &view);
    QWebChannel channel;
    Echo echo;
    channel.registerObject("echo", &echo);
    page->setWebChannel(&channel);
    view.setPage(page);
    view.resize(1480, 960);
    view.setWindowTitle("bare");
    view.load(QUrl("bare://app/index.html"));
    view.show();
    const int code = app.exec();
    delete page;
    return code;
}

#include "bare_view.moc"
