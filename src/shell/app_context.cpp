/*
 * Builds the program's fixed AppContext from its embedded Qt resources. PageAssets::embedded lists
 * every file under ":/page" as a key relative to that root. build_app_context fills the identity
 * from build-time macros and sets the window settings, then refuses a page set that lacks the
 * window's first content file before taking the assets. Only after that does it load the icons,
 * whose loaders give a null image or an empty list instead of failing when files are missing or
 * malformed.
 */
#include "shell/app_context.hpp"

#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <stdexcept>

#include "orvane/version.hpp"

namespace orvane::shell {

namespace {

constexpr int kWindowIconSide = 32;
// Four bytes (R, G, B, A) per pixel: 32 × 32 × 4 = 4096 bytes.
constexpr qsizetype kWindowIconBytes = kWindowIconSide * kWindowIconSide * 4;

// The 32 x 32 window icon is stored as raw RGBA bytes, rows from the top.
QImage load_window_icon() {
    QFile file(QStringLiteral(":/icons/window-icon-32.rgba"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    // A file of any other length, whether truncated or made for another size, gives a null image
    // rather than a partial one.
    if (bytes.size() != kWindowIconBytes) return {};
    QImage image(kWindowIconSide, kWindowIconSide, QImage::Format_RGBA8888);
    for (int row = 0; row < kWindowIconSide; ++row) {
        // Copies each 128-byte source row into that row's own scan line, so the image's row stride
        // is used rather than assumed.
        memcpy(image.scanLine(row), bytes.constData() + row * kWindowIconSide * 4, kWindowIconSide * 4);
    }
    return image;
}

// The packaging icons built in beside it, smallest first.
QList<QImage> load_icon_sizes() {
    QList<QImage> images;
    QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files);
    while (it.hasNext()) {
        QImage image(it.next());
        // Unreadable or non-square PNGs are skipped.
        if (!image.isNull() && image.width() == image.height()) images.append(image);
    }
    std::sort(images.begin(), images.end(), [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
    return images;
}

}  // namespace

PageAssets PageAssets::embedded() {
    PageAssets assets;
    assets.root = QStringLiteral(":/page");
    const QString prefix = assets.root + QLatin1Char('/');
    QDirIterator it(assets.root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // ":/page/assets/index-1a2b.js" becomes the key "assets/index-1a2b.js".
        if (path.startsWith(prefix)) assets.keys.insert(path.mid(prefix.size()));
    }
    return assets;
}

AppContext build_app_context(PageAssets assets) {
    AppContext context;
    context.identity = Identity{
        QStringLiteral(ORVANE_PRODUCT_NAME), QStringLiteral(ORVANE_VERSION),     QStringLiteral(ORVANE_APP_ID),
        QStringLiteral(ORVANE_ORGANISATION), QStringLiteral(ORVANE_DESCRIPTION), QStringLiteral(ORVANE_PACKAGE_NAME),
    };
    // The title is the product name; inner size 1480 × 960, minimum 1100 × 720.
    context.window = WindowSettings{
        QStringLiteral("main"), QStringLiteral("index.html"), context.identity.product_name, QSize(1480, 960),
        QSize(1100, 720),
    };
    // Checked before the assets move into the context, so a failed build leaves no half-filled
    // context behind.
    if (!assets.contains(context.window.content)) {
        throw std::runtime_error("the stored page files hold no index.html");
    }
    context.assets = std::move(assets);
    context.window_icon = load_window_icon();
    context.icon_sizes = load_icon_sizes();
    context.tray_icon = QImage(QStringLiteral(":/icons/tray.png"));
    return context;
}

}  // namespace orvane::shell
