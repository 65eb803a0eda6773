/*
 * Builds the tray's menu and icon and carries out the menu's choices. setup_tray adds one action
 * per TRAY_MENU entry and wires each action's triggered signal to on_tray_menu_event with that
 * entry's id; the icon shows the same menu on a right or a left click. The Tray owns both the menu
 * and the icon, and every connection uses the Tray as its context, so they all end with it.
 * on_tray_menu_event finds the window through get_main_window by its object name "main", so it
 * does nothing while no such window exists.
 */
#include "shell/tray.hpp"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace orvane::shell {

// Returns the first top-level widget whose object name matches, or nullptr when none does.
QWidget* get_main_window(const QString& label) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == label) return widget;
    }
    return nullptr;
}

std::unique_ptr<Tray> Tray::setup_tray(const QString& tooltip, const QImage& image, QString& error) {
    // A plain new, because the constructor is private and std::make_unique cannot reach it.
    std::unique_ptr<Tray> tray(new Tray);
    tray->menu_ = std::make_unique<QMenu>();
    tray->menu_->setObjectName(QStringLiteral("trayMenu"));
    for (const TrayMenuItem& item : TRAY_MENU) {
        QAction* action = tray->menu_->addAction(QString::fromUtf8(item.text));
        if (!action) {
            error = QStringLiteral("could not make the tray menu item ") + QString::fromUtf8(item.id);
            return nullptr;
        }
        action->setObjectName(QString::fromUtf8(item.id));
        action->setEnabled(true);
        // The id is captured by value, and the connection's context is the Tray, so the handler
        // goes away with the Tray.
        const QString id = QString::fromUtf8(item.id);
        QObject::connect(action, &QAction::triggered, tray.get(), [id] { on_tray_menu_event(id); });
    }

    // Checked only after the menu is built; returning nullptr here frees the Tray along with that
    // menu.
    if (image.isNull()) {
        error = QStringLiteral("the tray icon has no image");
        return nullptr;
    }
    tray->icon_ = std::make_unique<QSystemTrayIcon>(QIcon(QPixmap::fromImage(image)));
    tray->icon_->setObjectName(QStringLiteral("trayIcon"));
    tray->icon_->setToolTip(tooltip);
    // The icon does not own the menu: menu_ does, and since it is declared before icon_, it is
    // destroyed after the icon.
    tray->icon_->setContextMenu(tray->menu_.get());
    // The right button opens the menu by itself; the left button opens it too.
    QMenu* menu = tray->menu_.get();
    QObject::connect(tray->icon_.get(), &QSystemTrayIcon::activated, tray.get(),
                     [menu](QSystemTrayIcon::ActivationReason reason) {
                         // Trigger is the plain left click; the context-menu reason is left to Qt,
                         // which already opens the menu.
                         if (reason == QSystemTrayIcon::Trigger) menu->popup(QCursor::pos());
                     });
    // Without a notification area there is nowhere to put it: the program runs without
    // the icon rather than failing.
    if (QSystemTrayIcon::isSystemTrayAvailable()) tray->icon_->show();
    return tray;
}

// The ids are the ones in TRAY_MENU.
void Tray::on_tray_menu_event(const QString& id) {
    if (id == QLatin1String("show")) {
        if (QWidget* window = get_main_window()) {
            // No restore: a minimised window stays minimised.
            window->show();
            window->raise();
            window->activateWindow();
        }
    } else if (id == QLatin1String("hide")) {
        if (QWidget* window = get_main_window()) window->hide();
    } else if (id == QLatin1String("quit")) {
        // Asks the event loop to end, so the application's exec returns 0.
        QCoreApplication::exit(0);
    }
}

}  // namespace orvane::shell
