/*
 * Builds scripts that run at the creation of each document a page loads. One general installer
 * replaces any earlier script of the same name. Two callers use it: one wraps the web channel
 * transport's send so that oversized string messages throw inside the page, and the other exposes
 * the host's settings snapshot as a frozen window property. Host texts reach the scripts through
 * js_string, so they land as string literals and never as code.
 */
#include "shell/page_scripts.hpp"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <string>

#include "core/json.hpp"
#include "core/messages.hpp"
#include "shell/settings_file.hpp"
#include "shell/utf8_text.hpp"

namespace orvane::shell {

// Keeps the message bound at or above six characters per payload byte, the widest JSON escape, so
// no payload within its own bound is ever refused.
static_assert(CHANNEL_MESSAGE_LIMIT >= 6LL * static_cast<long long>(core::PAYLOAD_SIZE_LIMIT));

namespace {

// `text` as a JavaScript string literal (a JSON string is one): never read as code.
QString js_string(const std::string& text) { return from_utf8(core::json_text_lossy(core::Json(text))); }

}  // namespace

void put_document_script(QWebEnginePage& page, const QString& name, const QString& source) {
    // Every script of this name is removed first, so calling again replaces the script rather than
    // stacking it; this lets the settings script be renewed after a restart.
    for (const QWebEngineScript& old : page.scripts().find(name)) page.scripts().remove(old);
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page.scripts().insert(script);
}

// The bound fills %1 and the refusal text fills %2 as a JSON string literal. A document that has
// no transport at creation is left as it is.
void put_channel_bound_script(QWebEnginePage& page) {
    put_document_script(
        page, QStringLiteral("orvane-channel-bound"),
        QStringLiteral("(() => {"
                       "  const transport = window.qt && window.qt.webChannelTransport;"
                       "  if (!transport) return;"
                       "  const send = transport.send;"
                       "  Object.defineProperty(transport, 'send', { value: function (message) {"
                       "    if (typeof message === 'string' && message.length > %1) throw new Error(%2);"
                       "    return send.call(transport, message);"
                       "  } });"
                       "})();")
            .arg(CHANNEL_MESSAGE_LIMIT)
            .arg(js_string(MSG_CHANNEL_MESSAGE_TOO_LARGE)));
}

// The snapshot is embedded as a string literal and parsed in the page by JSON.parse, so setting
// texts are never read as code.
void put_settings_script(QWebEnginePage& page, const SettingsFile& settings) {
    put_document_script(page, QStringLiteral("orvane-stored-settings"),
                        QStringLiteral("Object.defineProperty(window, 'orvaneStoredSettings', "
                                       "{ value: Object.freeze(JSON.parse(%1)) });")
                            .arg(js_string(settings.snapshot_json())));
}

}  // namespace orvane::shell
