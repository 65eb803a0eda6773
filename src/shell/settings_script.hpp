#pragma once
// The settings the host keeps, handed to the page before any of its own scripts run:
// window.orvaneStoredSettings, a frozen object of texts (setting name to text).

class QWebEnginePage;

namespace orvane::shell {

class SettingsFile;

// Puts the settings as they are now into every document `page` loads from here on
// (replacing what an earlier call put there): call it before the page's document is
// loaded, also when it is loaded again.
void put_settings_script(QWebEnginePage& page, const SettingsFile& settings);

}  // namespace orvane::shell
