#include "shell/main_window.hpp"

#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "shell/bridge.hpp"
#include "shell/scheme_handler.hpp"
#include "shell/web_page.hpp"

namespace orvane::shell {

namespace {

// Qt's client of the web channel, so that the page finds window.QWebChannel next to
// qt.webChannelTransport.
bool add_channel_script(QWebEnginePage& page, QString& error) {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the web channel's script is missing: ") + file.errorString();
        return false;
    }
    QWebEngineScript script;
    script.setName(QStringLiteral("qwebchannel"));
    script.setSourceCode(QString::fromUtf8(file.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page.scripts().insert(script);
    return true;
}

}  // namespace

std::unique_ptr<QWebEngineProfile> create_page_profile(const AppContext& context) {
    auto profile = std::make_unique<QWebEngineProfile>(context.identity.package_name);
    auto* handler = new PageSchemeHandler(context.assets, profile.get());
    profile->installUrlSchemeHandler(PAGE_SCHEME, handler);
    return profile;
}

std::unique_ptr<QWebEngineView> create_main_window(const AppContext& context, QWebEngineProfile& profile,
                                                   Opener& opener, HostBridge& bridge, QString& error) {
    const WindowSettings& settings = context.window;
    auto view = std::make_unique<QWebEngineView>();
    view->setObjectName(settings.label);
    view->setWindowTitle(settings.title);
    if (!context.window_icon.isNull()) view->setWindowIcon(QIcon(QPixmap::fromImage(context.window_icon)));
    view->setMinimumSize(settings.min_inner_size);
    view->resize(settings.inner_size);

    auto* page = new WebPage(&profile, opener, view.get());
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    // "Copy Command" and the other copy buttons write the clipboard (writing only; the
    // page never reads it).
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    if (!add_channel_script(*page, error)) return nullptr;

    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("host"), &bridge);
    page->setWebChannel(channel, QWebEngineScript::MainWorld);
    bridge.set_page(page);

    view->setPage(page);
    view->load(page_url(settings.content));
    view->show();
    return view;
}

}  // namespace orvane::shell
