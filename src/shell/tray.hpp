#pragma once
// The icon in the system's notification area and its menu: show, hide, quit.

#include <QImage>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <array>
#include <memory>

namespace orvane::shell {

struct TrayMenuItem {
    const char* id;
    const char* text;
};

inline constexpr std::array<TrayMenuItem, 3> TRAY_MENU = {{
    {"show", "Show Dashboard"},
    {"hide", "Hide to Tray"},
    {"quit", "Quit Orvane"},
}};

// The top-level window with the label `label` ("main"), or nullptr.
QWidget* get_main_window(const QString& label = QStringLiteral("main"));

class Tray : public QObject {
    Q_OBJECT
public:
    // Makes the menu and the icon and puts the icon into the notification area. On a
    // desktop without one the program goes on without the icon. Answers nullptr with
    // `error` set when a step fails.
    static std::unique_ptr<Tray> setup_tray(const QString& tooltip, const QImage& image, QString& error);

    // Carries out a menu item by its id; an unknown id does nothing.
    static void on_tray_menu_event(const QString& id);

private:
    Tray() = default;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace orvane::shell
