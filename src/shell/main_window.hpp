#pragma once
// The window "main": a web view showing the stored page, with the bridge on its channel.

#include <QString>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

#include "shell/app_context.hpp"

namespace orvane::shell {

class HostBridge;
class Opener;
class SettingsFile;

// The persistent profile the page runs in: local storage survives restarts. Serves the
// stored page files under its own scheme.
std::unique_ptr<QWebEngineProfile> create_page_profile(const AppContext& context);

// Makes and shows the window and starts loading "index.html", which finds `stored_settings`
// as they are now. nullptr with `error` set when the window or its web view cannot be made.
std::unique_ptr<QWebEngineView> create_main_window(const AppContext& context, QWebEngineProfile& profile,
                                                   Opener& opener, HostBridge& bridge,
                                                   const SettingsFile& stored_settings, QString& error);

}  // namespace orvane::shell
