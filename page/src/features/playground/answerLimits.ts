// How much of what a server sends the playground keeps. Real answers are far
// below these bounds (the longest the tuning allows is 4,096 tokens, some 16 KB);
// they keep a server that sends without end, or a body of any size, from
// filling the page's memory or stalling it.

/** The most of one answer that is kept and shown, in characters. */
export const ANSWER_MAX_CHARS = 1_000_000;

/** The most of a whole (not streamed) answer's body that is read, in bytes. */
export const WHOLE_ANSWER_MAX_BYTES = 4 * 1024 * 1024;

/** The most of a streamed answer's line that waits for its end, in characters. */
export const STREAM_LINE_MAX_CHARS = 1024 * 1024;

/** The most of a failed request's body that is read, in bytes. */
export const ERROR_BODY_MAX_BYTES = 64 * 1024;

/** The most of the server's own error message that the failure text quotes, in characters. */
export const ERROR_REASON_MAX_CHARS = 500;

/** The most of the server's model list that is read, in bytes. */
export const MODEL_LIST_MAX_BYTES = 4 * 1024 * 1024;

export const ELLIPSIS = '…';

export const ANSWER_CUT_NOTICE = `Answer cut: the playground keeps the first ${ANSWER_MAX_CHARS.toLocaleString('en-US')} characters of an answer and reads no further.`;

export const WHOLE_ANSWER_UNREADABLE = `The server's answer is larger than ${WHOLE_ANSWER_MAX_BYTES / (1024 * 1024)} MiB and its beginning holds no answer text.`;

/** At most `max` characters of the start of `text`, never the first half of a pair alone. */
export function keepStart(text: string, max: number): string {
  if (text.length <= max) return text;
  const code = text.charCodeAt(max - 1);
  return text.slice(0, code >= 0xd800 && code <= 0xdbff ? max - 1 : max);
}
