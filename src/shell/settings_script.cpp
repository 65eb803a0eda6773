#include "shell/settings_script.hpp"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "core/json.hpp"
#include "shell/settings_file.hpp"
#include "shell/utf8_text.hpp"

namespace orvane::shell {

namespace {

const QString kScriptName = QStringLiteral("orvane-stored-settings");

}  // namespace

void put_settings_script(QWebEnginePage& page, const SettingsFile& settings) {
    for (const QWebEngineScript& old : page.scripts().find(kScriptName)) page.scripts().remove(old);
    // The set travels as one JSON string that the page parses: no name or text of it is
    // ever read as code.
    const std::string literal = core::json_text_lossy(core::Json(settings.snapshot_json()));
    QWebEngineScript script;
    script.setName(kScriptName);
    script.setSourceCode(QStringLiteral("Object.defineProperty(window, 'orvaneStoredSettings', "
                                        "{ value: Object.freeze(JSON.parse(%1)) });")
                             .arg(from_utf8(literal)));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page.scripts().insert(script);
}

}  // namespace orvane::shell
