#pragma once
// The page of the window "main": stays on the program's own origin, hands links that
// open a new window to the system opener, and shows alert and confirm natively.

#include <QWebEnginePage>

namespace orvane::shell {

class Opener;

class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    WebPage(QWebEngineProfile* profile, Opener& opener, QObject* parent = nullptr);

    // The title of the page's native message boxes.
    static QString dialog_title();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    void javaScriptAlert(const QUrl& security_origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& security_origin, const QString& message) override;

private:
    QWidget* dialog_parent() const;
    Opener& opener_;
};

}  // namespace orvane::shell
