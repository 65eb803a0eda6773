// The bound of one call's payload. The host refuses a larger payload unread
// (PAYLOAD_SIZE_LIMIT and MSG_PAYLOAD_TOO_LARGE_* in src/core/messages.hpp); the
// page never sends one, so that its channel never carries, and the window's thread
// never reads, a message far over the bound.

/** The most a payload's JSON text may take, in UTF-8 bytes. */
export const PAYLOAD_SIZE_LIMIT = 1 << 20;

/** The refusal of a call whose payload is over the bound, as the host words it. */
export const payloadTooLarge = (name: string): string => `Command ${name} refused: its payload is larger than 1 MiB`;

/** True when `text` takes more than `limit` bytes in UTF-8; counted without encoding it. */
export function utf8Over(text: string, limit: number): boolean {
  // Every UTF-16 unit takes one to three bytes.
  if (text.length > limit) return true;
  if (text.length * 3 <= limit) return false;
  let bytes = 0;
  for (let at = 0; at < text.length; at += 1) {
    const unit = text.charCodeAt(at);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit < 0xdc00 && at + 1 < text.length && (text.charCodeAt(at + 1) & 0xfc00) === 0xdc00) {
      bytes += 4;
      at += 1;
    } else bytes += 3;
    if (bytes > limit) return true;
  }
  return false;
}

/** True when `payload`, written as the bridge sends it, is within the bound. */
export function payloadFits(payload: object): boolean {
  return !utf8Over(JSON.stringify(payload), PAYLOAD_SIZE_LIMIT);
}
