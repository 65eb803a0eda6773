#include "shell/web_page.hpp"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

#include "shell/opener.hpp"
#include "shell/scheme_handler.hpp"

namespace orvane::shell {

WebPage::WebPage(QWebEngineProfile* profile, Opener& opener, QObject* parent)
    : QWebEnginePage(profile, parent), opener_(opener) {
    // A link with target "_blank" (or any other request for a new window) never opens
    // one: an address the opener accepts goes to the system's handler, anything else is
    // dropped. Not opening the request refuses it.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                opener_.open(request.requestedUrl().toString(QUrl::FullyEncoded));
            });
}

QString WebPage::dialog_title() { return QCoreApplication::applicationName(); }

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    // The view shows the program's own files only, in every frame.
    return is_own_origin(url);
}

QWidget* WebPage::dialog_parent() const {
    return QWebEngineView::forPage(this);
}

void WebPage::javaScriptAlert(const QUrl&, const QString& message) {
    // Shown and left open; the page goes on at once.
    auto* box = new QMessageBox(QMessageBox::Information, dialog_title(), message, QMessageBox::Ok,
                                dialog_parent());
    box->setObjectName(QStringLiteral("alert"));
    box->setTextFormat(Qt::PlainText);  // the page's text as it is, never as markup
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool WebPage::javaScriptConfirm(const QUrl&, const QString& message) {
    QMessageBox box(QMessageBox::Question, dialog_title(), message,
                    QMessageBox::Ok | QMessageBox::Cancel, dialog_parent());
    box.setObjectName(QStringLiteral("confirm"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

}  // namespace orvane::shell
