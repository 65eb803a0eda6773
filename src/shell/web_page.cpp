#include "shell/web_page.hpp"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

#include "shell/opener.hpp"
#include "shell/scheme_handler.hpp"

namespace orvane::shell {

namespace {

QString ending_text(QWebEnginePage::RenderProcessTerminationStatus status, int exit_code) {
    switch (status) {
    case QWebEnginePage::CrashedTerminationStatus: return QStringLiteral("crashed");
    case QWebEnginePage::KilledTerminationStatus: return QStringLiteral("was killed");
    case QWebEnginePage::AbnormalTerminationStatus: return QStringLiteral("exited with code %1").arg(exit_code);
    case QWebEnginePage::NormalTerminationStatus: break;
    }
    return QStringLiteral("ended");
}

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, Opener& opener, const QUrl& home, QObject* parent)
    : QWebEnginePage(profile, parent), opener_(opener), home_(home) {
    connect(this, &QWebEnginePage::newWindowRequested, this, &WebPage::refuse_new_window);
    connect(this, &QWebEnginePage::renderProcessTerminated, this, &WebPage::render_process_ended);
    connect(this, &QWebEnginePage::urlChanged, this, &WebPage::left_home);
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok || !is_home(url())) return;
        loaded_since_restart_ = true;
        // Nothing to go back to: the page is the only entry of its history.
        history()->clear();
    });
}

WebPage::~WebPage() {
    // The engine may report the end of the render process while the page goes away.
    disconnect(this, nullptr, this, nullptr);
}

QString WebPage::dialog_title() { return QCoreApplication::applicationName(); }

bool WebPage::is_home(const QUrl& url) const {
    return url.adjusted(QUrl::RemoveFragment) == home_.adjusted(QUrl::RemoveFragment);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    // A reload would empty the console while the server runs; the page never asks for one.
    if (type == NavigationTypeReload) return false;
    // The window shows the page's own document and nothing else: the page files answer
    // any other address on the origin with that document too, whose relative assets then
    // resolve under another folder and fail, leaving a blank window. Other frames show
    // the program's own files only.
    return is_main_frame ? is_home(url) : is_own_origin(url);
}

void WebPage::refuse_new_window(QWebEngineNewWindowRequest& request) {
    // A link with target "_blank" or window.open(): an address the opener accepts goes to
    // the system's handler, anything else is dropped. The request is never opened, which
    // refuses it: the engine discards the new window at once and the page's window.open()
    // gets a window that is already closed.
    opener_.open(request.requestedUrl().toString(QUrl::FullyEncoded));
}

void WebPage::render_process_ended(RenderProcessTerminationStatus status, int exit_code) {
    if (QCoreApplication::closingDown()) return;
    restart(QStringLiteral("its process ") + ending_text(status, exit_code));
}

void WebPage::left_home(const QUrl& url) {
    // Some navigations (about:blank among them, or an address the page itself writes into
    // its history) are never offered to acceptNavigationRequest. Once one has replaced
    // the page's own address, the page is loaded again.
    if (url.isEmpty() || is_home(url)) return;
    restart(QStringLiteral("it had been replaced by ") + url.toDisplayString());
}

bool WebPage::restart(const QString& reason) {
    if (given_up_) return false;
    const bool too_soon = since_restart_.isValid() &&
                          (!loaded_since_restart_ || since_restart_.elapsed() < kRestartQuietMs);
    if (too_soon) {
        // It failed again right after coming back: loading it again would only repeat that.
        given_up_ = true;
        auto* box = new QMessageBox(
            QMessageBox::Critical, dialog_title(),
            QStringLiteral("The page stopped again right after it was restarted (%1), so it is not "
                           "restarted again. A running server goes on running; close Orvane and "
                           "start it again.")
                .arg(reason),
            QMessageBox::Ok, dialog_parent());
        box->setObjectName(QStringLiteral("pageGaveUp"));
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
        return false;
    }
    since_restart_.start();
    loaded_since_restart_ = false;
    Q_EMIT restarted(reason);
    // Not from inside the engine's own notification.
    QTimer::singleShot(0, this, [this] { load(home_); });
    return true;
}

QWidget* WebPage::dialog_parent() const { return QWebEngineView::forPage(this); }

void WebPage::javaScriptAlert(const QUrl&, const QString& message) {
    // Shown and left open; the page goes on at once.
    auto* box = new QMessageBox(QMessageBox::Information, dialog_title(), message, QMessageBox::Ok, dialog_parent());
    box->setObjectName(QStringLiteral("alert"));
    box->setTextFormat(Qt::PlainText);  // the page's text as it is, never as markup
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool WebPage::javaScriptConfirm(const QUrl&, const QString& message) {
    QMessageBox box(QMessageBox::Question, dialog_title(), message, QMessageBox::Ok | QMessageBox::Cancel,
                    dialog_parent());
    box.setObjectName(QStringLiteral("confirm"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

}  // namespace orvane::shell
