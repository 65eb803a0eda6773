// Output written for a terminal (colour escapes, a spinner's backspaces, progress
// redrawn after a carriage return) as the plain text a terminal would leave on the line.

// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u0008\u000b-\u001f\u007f\u009b]/;

const ESC = '\u001b';
const CSI_8BIT = '\u009b';

/** Where an escape sequence that starts at `at` ends (one past its last character). */
function escapeEnd(text: string, at: number): number {
  const intro = text[at] === CSI_8BIT ? '[' : text[at + 1];
  const start = text[at] === CSI_8BIT ? at + 1 : at + 2;
  if (intro === '[') {
    // Control sequence: parameter and intermediate bytes, then one final byte.
    let i = start;
    while (i < text.length && text.charCodeAt(i) >= 0x20 && text.charCodeAt(i) <= 0x3f) i++;
    while (i < text.length && text.charCodeAt(i) >= 0x20 && text.charCodeAt(i) <= 0x2f) i++;
    return Math.min(i + 1, text.length);
  }
  if (intro === ']' || intro === 'P' || intro === '_' || intro === '^' || intro === 'X') {
    // A string: up to BEL or ESC \.
    for (let i = start; i < text.length; i++) {
      if (text[i] === '\u0007') return i + 1;
      if (text[i] === ESC && text[i + 1] === '\\') return i + 2;
    }
    return text.length;
  }
  // Two-character escapes (ESC 7, ESC =, ...); a lone ESC at the end is dropped.
  return Math.min(at + 2, text.length);
}

/**
 * The text without terminal control: escape sequences (colours and the like) are
 * removed, a backspace takes the cursor back one character and a carriage return to
 * the start of the line, later characters writing over earlier ones as on a
 * terminal; other control characters but tab and line feed are removed. Text
 * without any control character is returned as it is.
 */
export function terminalText(text: string): string {
  if (!CONTROL.test(text)) return text;
  let out = '';
  let line: string[] = [];
  let cursor = 0;
  for (let i = 0; i < text.length;) {
    if (text[i] === ESC || text[i] === CSI_8BIT) {
      i = escapeEnd(text, i);
      continue;
    }
    // One character a cell, a pair of surrogates too.
    const code = text.codePointAt(i)!;
    const c = String.fromCodePoint(code);
    i += c.length;
    if (c === '\n') {
      out += line.join('') + '\n';
      line = [];
      cursor = 0;
    } else if (c === '\r') {
      cursor = 0;
    } else if (c === '\b') {
      cursor = Math.max(0, cursor - 1);
    } else if (c === '\t' || !CONTROL.test(c)) {
      line[cursor] = c;
      cursor++;
    }
  }
  return out + line.join('');
}
