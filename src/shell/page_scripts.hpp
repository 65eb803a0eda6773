#pragma once
// Scripts the shell puts into the page's documents, before any of the page's own run:
// the web channel's client and the host's kind (main_window.cpp), the bound on the
// channel's messages, and the settings the host keeps.

#include <QString>

class QWebEnginePage;

namespace orvane::shell {

class SettingsFile;

// Runs `source` at the creation of every document `page` loads from now on, in the
// page's own world and its main frame only, in place of an earlier script of `name`.
void put_document_script(QWebEnginePage& page, const QString& name, const QString& source);

// The channel reads every message whole on the window's thread before any of the
// program's code sees it, so a message far over the payload bound (100 MiB: seconds)
// would hold the window and every answer behind it. The page's bridge sends no payload
// over the bound (page/src/bridge/payloadLimit.ts); this script refuses, inside the
// page, any message that no payload within the bound can make, whoever sends it: the
// sender gets an error thrown. A payload of core::PAYLOAD_SIZE_LIMIT bytes, written as a
// JSON string inside the message, takes at most six characters a byte ("\u0001"), and
// the message a little more around it.
inline constexpr long long CHANNEL_MESSAGE_LIMIT = 6LL * (1LL << 20) + (64LL << 10);
inline constexpr char MSG_CHANNEL_MESSAGE_TOO_LARGE[] =
    "A message to the host larger than any call of the page's was refused before it was sent.";
void put_channel_bound_script(QWebEnginePage& page);

// The settings the host keeps, as they are now, as window.orvaneStoredSettings: a frozen
// object of texts (setting name to text). Put again before the document is loaded again.
void put_settings_script(QWebEnginePage& page, const SettingsFile& settings);

}  // namespace orvane::shell
