#pragma once
// What the program is and how its one window looks: fixed when the program is built.

#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>

namespace orvane::shell {

struct Identity {
    QString product_name;
    QString version;
    QString identifier;
    QString organisation;
    QString description;
    QString package_name;
};

struct WindowSettings {
    QString label;    // the window's object name
    QString content;  // the stored page file it shows first
    QString title;
    QSize inner_size;
    QSize min_inner_size;
};

// The page's stored files: keys like "index.html" or "assets/index-1a2b.js", each held
// under `root` + "/" + key in the program's resources (compressed there).
struct PageAssets {
    QString root;
    QSet<QString> keys;

    bool contains(const QString& key) const { return keys.contains(key); }
    QString resource_path(const QString& key) const { return root + QLatin1Char('/') + key; }

    // The files embedded in this program.
    static PageAssets embedded();
};

struct AppContext {
    Identity identity;
    WindowSettings window;
    PageAssets assets;
    QImage window_icon;  // 32 x 32 RGBA; null when the program was built without icons
    // The logo at every size built in (16 to 512 pixels), for the window's icon set.
    QList<QImage> icon_sizes;
    QImage tray_icon;  // null when not built in
};

// Builds the context from the stored page files. Throws std::runtime_error when the
// embedded data cannot make one (a page without "index.html").
AppContext build_app_context(PageAssets assets);

}  // namespace orvane::shell
