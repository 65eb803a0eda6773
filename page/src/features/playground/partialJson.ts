// Reads one text member out of a JSON document that may have been cut short: the
// playground reads at most so much of an answer, and a cut answer still has its
// beginning (the start of the reply, the start of the server's error message).

/** A text found in a JSON document, and whether the document ended inside it. */
export interface FoundText {
  value: string;
  cut: boolean;
}

type Step = string | number;

const BLANKS = new Set([' ', '\t', '\n', '\r']);

class Cursor {
  at = 0;
  constructor(readonly text: string) {}

  skipBlanks(): void {
    while (this.at < this.text.length && BLANKS.has(this.text[this.at]!)) this.at += 1;
  }

  /** Takes `char` after any blanks; false (nothing taken) when another character or the end comes. */
  take(char: string): boolean {
    this.skipBlanks();
    if (this.text[this.at] !== char) return false;
    this.at += 1;
    return true;
  }

  /** The index of the quote that closes the string whose opening quote is at `open`; -1 when the text ends first. */
  closingQuote(open: number): number {
    let at = open + 1;
    for (;;) {
      const quote = this.text.indexOf('"', at);
      if (quote < 0) return -1;
      let backslashes = 0;
      while (this.text[quote - 1 - backslashes] === '\\') backslashes += 1;
      if (backslashes % 2 === 0) return quote;
      at = quote + 1;
    }
  }

  /** A whole string at the cursor (after blanks), or undefined when there is none or it is cut. */
  string(): string | undefined {
    this.skipBlanks();
    if (this.text[this.at] !== '"') return undefined;
    const close = this.closingQuote(this.at);
    if (close < 0) return undefined;
    const raw = this.text.slice(this.at, close + 1);
    this.at = close + 1;
    try {
      return JSON.parse(raw) as string;
    } catch {
      return undefined;
    }
  }

  /** Passes over one value of any kind; false when the text ends (or breaks) inside it. */
  skipValue(): boolean {
    this.skipBlanks();
    const first = this.text[this.at];
    if (first === undefined) return false;
    if (first === '"') return this.string() !== undefined;
    if (first !== '{' && first !== '[') {
      while (this.at < this.text.length && !',}]'.includes(this.text[this.at]!) && !BLANKS.has(this.text[this.at]!)) this.at += 1;
      return this.at < this.text.length;
    }
    let depth = 0;
    while (this.at < this.text.length) {
      const c = this.text[this.at]!;
      if (c === '"') {
        const close = this.closingQuote(this.at);
        if (close < 0) return false;
        this.at = close + 1;
        continue;
      }
      this.at += 1;
      if (c === '{' || c === '[') depth += 1;
      else if (c === '}' || c === ']') {
        depth -= 1;
        if (depth === 0) return true;
      }
    }
    return false;
  }

  /** Moves into the member `key` of the object at the cursor; false when it has none (or the text ends first). */
  enterMember(key: string): boolean {
    if (!this.take('{')) return false;
    if (this.take('}')) return false;
    for (;;) {
      const name = this.string();
      if (name === undefined || !this.take(':')) return false;
      if (name === key) return true;
      if (!this.skipValue()) return false;
      if (!this.take(',')) return false;
    }
  }

  /** Moves into the element `index` of the array at the cursor; false when it has none. */
  enterElement(index: number): boolean {
    if (!this.take('[')) return false;
    if (this.take(']')) return false;
    for (let i = 0; i < index; i += 1) {
      if (!this.skipValue() || !this.take(',')) return false;
    }
    return true;
  }

  /** The string at the cursor, whole or as much of it as the text holds. */
  stringOrStart(): FoundText | undefined {
    this.skipBlanks();
    if (this.text[this.at] !== '"') return undefined;
    if (this.closingQuote(this.at) >= 0) {
      const value = this.string();
      return value === undefined ? undefined : { value, cut: false };
    }
    let raw = this.text.slice(this.at + 1);
    // An escape cut in its middle is left out: a lone backslash, or \u with fewer than four digits.
    const escape = /\\(u[0-9a-fA-F]{0,3})?$/.exec(raw);
    if (escape) {
      let backslashes = 0;
      while (raw[escape.index - 1 - backslashes] === '\\') backslashes += 1;
      if (backslashes % 2 === 0) raw = raw.slice(0, escape.index);
    }
    let value: string;
    try {
      value = JSON.parse(`"${raw}"`) as string;
    } catch {
      return undefined;
    }
    // The first half of a pair whose second half was cut off is no character.
    const last = value.charCodeAt(value.length - 1);
    if (last >= 0xd800 && last <= 0xdbff) value = value.slice(0, -1);
    return { value, cut: true };
  }
}

/**
 * The text at `path` (member names and element indexes) of the JSON document
 * `text`, which may end anywhere: the whole text with `cut` false, or, when the
 * document ends inside it, as much of it as there is with `cut` true. Undefined
 * when the document holds no text there, or ends before it.
 */
export function jsonTextAt(text: string, path: readonly Step[]): FoundText | undefined {
  const cursor = new Cursor(text);
  for (const step of path) {
    const found = typeof step === 'number' ? cursor.enterElement(step) : cursor.enterMember(step);
    if (!found) return undefined;
  }
  return cursor.stringOrStart();
}
