#pragma once
// The page of the window "main": stays on the page's own document, hands links that
// open a new window to the system opener, shows alert and confirm natively, and comes
// back when its render process ends.

#include <QElapsedTimer>
#include <QUrl>
#include <QWebEnginePage>

namespace orvane::shell {

class Opener;

class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    // `home` is the page file shown first, loaded again when the page has to come back.
    WebPage(QWebEngineProfile* profile, Opener& opener, const QUrl& home, QObject* parent = nullptr);
    ~WebPage() override;

    // The title of the page's native message boxes.
    static QString dialog_title();

    // A page that died again this soon after it was brought back is left as it is.
    static constexpr int kRestartQuietMs = 30000;

Q_SIGNALS:
    // The page was loaded again from its home file: `reason` says why, for the console.
    void restarted(const QString& reason);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    void javaScriptAlert(const QUrl& security_origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& security_origin, const QString& message) override;

private:
    void refuse_new_window(QWebEngineNewWindowRequest& request);
    void render_process_ended(RenderProcessTerminationStatus status, int exit_code);
    void left_home(const QUrl& url);
    // True for the address of the page's own document (`home`, whatever its fragment).
    bool is_home(const QUrl& url) const;
    // Loads the home file again, unless the last time was too recent. True when it did.
    bool restart(const QString& reason);
    QWidget* dialog_parent() const;

    Opener& opener_;
    QUrl home_;
    QElapsedTimer since_restart_;  // valid once the page was brought back
    bool loaded_since_restart_ = false;
    bool given_up_ = false;
};

}  // namespace orvane::shell
