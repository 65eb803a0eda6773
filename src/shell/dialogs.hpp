#pragma once
// The native file, folder and save dialogs and the message box the page asks for.
// Each dialog runs without blocking the window's event loop and answers exactly once.
// The four are virtual so that the host operations can be tried without real windows.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvane::shell {

class Dialogs : public QObject {
    Q_OBJECT
public:
    // The chosen path, or none when the user cancelled.
    using Done = std::function<void(const std::optional<QString>&)>;

    // Window titles, stable so that the dialogs can be found on screen.
    static QString open_file_title() { return QStringLiteral("Open File"); }
    static QString open_folder_title() { return QStringLiteral("Open Folder"); }
    static QString save_file_title() { return QStringLiteral("Save File"); }

    explicit Dialogs(QObject* parent = nullptr);
    void set_parent_window(QWidget* window) { window_ = window; }

    // `filters` are entries like "Models (*.gguf)"; empty means every file.
    virtual void open_file(const QStringList& filters, Done done);
    virtual void open_folder(Done done);
    virtual void save(const QString& default_path, const QStringList& filters, Done done);
    // A message box that stays open while the page goes on.
    virtual void message(const QString& text, const QString& title, const QString& kind);

private:
    QPointer<QWidget> window_;
};

}  // namespace orvane::shell
