#include "shell/main_window.hpp"

#include <QContextMenuEvent>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <vector>

#include "platform/env.hpp"
#include "shell/bridge.hpp"
#include "shell/page_scripts.hpp"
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
    put_document_script(page, QStringLiteral("qwebchannel"), QString::fromUtf8(file.readAll()));
    return true;
}

// What the page learns of its host before any of its own scripts run: the kind of
// system, which decides the program names and the shell rules it shows.
void add_host_info_script(QWebEnginePage& page) {
    const QString platform = platform::os_family() == platform::OsFamily::Windows ? QStringLiteral("windows")
                                                                                  : QStringLiteral("posix");
    put_document_script(page, QStringLiteral("orvane-host-info"),
                        QStringLiteral("Object.defineProperty(window, 'orvaneHostInfo', "
                                       "{ value: Object.freeze({ platform: '%1' }) });")
                            .arg(platform));
}

// The view of the window "main". The engine's own context menu (back, reload, save page,
// view source) is not offered: where text can be edited, the edit actions; where text is
// selected, copying it; elsewhere no menu at all.
class MainView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
        QWebEnginePage* shown = page();
        if (!request || !shown) return;
        using Flag = QWebEngineContextMenuRequest::EditFlag;
        struct Item {
            QWebEnginePage::WebAction action;
            Flag allowed;
        };
        std::vector<Item> items;
        if (request->isContentEditable()) {
            items = {{QWebEnginePage::Cut, Flag::CanCut},
                     {QWebEnginePage::Copy, Flag::CanCopy},
                     {QWebEnginePage::Paste, Flag::CanPaste},
                     {QWebEnginePage::SelectAll, Flag::CanSelectAll}};
        } else if (!request->selectedText().isEmpty()) {
            items = {{QWebEnginePage::Copy, Flag::CanCopy}, {QWebEnginePage::SelectAll, Flag::CanSelectAll}};
        }
        if (items.empty()) return;
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("editMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const Item& item : items) {
            // Actions of the menu's own, so that nothing else the engine offers comes along.
            QAction* action = menu->addAction(shown->action(item.action)->text());
            action->setEnabled(request->editFlags().testFlag(item.allowed));
            const QWebEnginePage::WebAction web_action = item.action;
            QObject::connect(action, &QAction::triggered, shown,
                             [shown, web_action] { shown->triggerAction(web_action); });
        }
        menu->popup(event->globalPos());
    }
};

}  // namespace

std::unique_ptr<QWebEngineProfile> create_page_profile(const AppContext& context) {
    auto profile = std::make_unique<QWebEngineProfile>(context.identity.package_name);
    auto* handler = new PageSchemeHandler(context.assets, profile.get());
    profile->installUrlSchemeHandler(PAGE_SCHEME, handler);
    return profile;
}

std::unique_ptr<QWebEngineView> create_main_window(const AppContext& context, QWebEngineProfile& profile,
                                                   Opener& opener, HostBridge& bridge,
                                                   const SettingsFile& stored_settings, QString& error) {
    const WindowSettings& settings = context.window;
    auto view = std::make_unique<MainView>();
    view->setObjectName(settings.label);
    view->setWindowTitle(settings.title);
    if (!context.window_icon.isNull()) view->setWindowIcon(QIcon(QPixmap::fromImage(context.window_icon)));
    view->setMinimumSize(settings.min_inner_size);
    view->resize(settings.inner_size);

    const QUrl home = page_url(settings.content);
    auto* page = new WebPage(&profile, opener, home, view.get());
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    // "Copy Command" and the other copy buttons write the clipboard (writing only; the
    // page never reads it).
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    if (!add_channel_script(*page, error)) return nullptr;
    put_channel_bound_script(*page);
    add_host_info_script(*page);
    put_settings_script(*page, stored_settings);

    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("host"), &bridge);
    page->setWebChannel(channel, QWebEngineScript::MainWorld);
    bridge.set_page_address([page = QPointer<QWebEnginePage>(page)] { return page ? page->url() : QUrl(); });

    view->setPage(page);
    view->load(home);
    view->show();
    return view;
}

}  // namespace orvane::shell
