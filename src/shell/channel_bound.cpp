/*
 * Installs a script that replaces the web channel transport's send with a wrapper that checks
 * string length. An over-long message then throws inside the page and never reaches the host.
 */
#include "shell/channel_bound.hpp"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "core/json.hpp"
#include "core/messages.hpp"
#include "shell/utf8_text.hpp"

namespace orvane::shell {

// Holds the build to the rule that a payload within the bound, escaped at six characters per byte,
// still fits. Without it a legitimate call could be refused.
static_assert(kChannelMessageLimit >= 6LL * static_cast<long long>(core::PAYLOAD_SIZE_LIMIT));

void add_channel_bound_script(QWebEnginePage& page) {
    // JSON-encoded so it enters the script as a quoted string literal.
    const std::string refusal = core::json_text_lossy(core::Json(MSG_CHANNEL_MESSAGE_TOO_LARGE));
    QWebEngineScript script;
    script.setName(QStringLiteral("orvane-channel-bound"));
    // length counts UTF-16 code units. Messages that are not strings pass unchecked, and without a
    // transport the script does nothing.
    script.setSourceCode(
        QStringLiteral("(() => {"
                       "  const transport = window.qt && window.qt.webChannelTransport;"
                       "  if (!transport) return;"
                       "  const send = transport.send;"
                       "  Object.defineProperty(transport, 'send', { value: function (message) {"
                       "    if (typeof message === 'string' && message.length > %1) throw new Error(%2);"
                       "    return send.call(transport, message);"
                       "  } });"
                       "})();")
            .arg(kChannelMessageLimit)
            .arg(from_utf8(refusal)));
    // Runs before the page's scripts, in the world where the transport lives, and only in the top
    // frame.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page.scripts().insert(script);
}

}  // namespace orvane::shell
