#pragma once
// Bounds what the page's scripts can hand the web channel. The channel reads every
// message whole on the window's thread before any of the program's code sees it, so a
// message far over the payload bound (100 MiB: seconds) would hold the window and every
// answer behind it. The page's bridge sends no payload over the bound
// (page/src/bridge/payloadLimit.ts); this refuses, inside the page, any message that no
// payload within the bound can make, whoever sends it: the sender gets an error thrown.

class QWebEnginePage;

namespace orvane::shell {

// A payload within core::PAYLOAD_SIZE_LIMIT bytes, written as a JSON string inside the
// channel's message, takes at most six characters a byte ("\u0001"), and the message
// a little more around it.
inline constexpr long long kChannelMessageLimit = 6LL * (1LL << 20) + (64LL << 10);

inline constexpr char MSG_CHANNEL_MESSAGE_TOO_LARGE[] =
    "A message to the host larger than any call of the page's was refused before it was sent.";

// Before any of the page's own scripts run, in every document of `page`.
void add_channel_bound_script(QWebEnginePage& page);

}  // namespace orvane::shell
