import { isBlankChar } from '../../lib/text';

/** The parts of one option line of a help text. */
export interface OptionLine {
  /** The first form when it is a short one ("-c"), or the first long form when several long forms stand alone. */
  short?: string;
  /** The last long form: the one the record is known by. */
  flag: string;
  /** Every long form of the line, in order (the flag included). */
  longForms: string[];
  placeholder: string;
  description: string;
}

function skipBlanks(line: string, at: number): number {
  let i = at;
  while (isBlankChar(line[i])) i++;
  return i;
}

/**
 * A flag form at `at`: "-" or "--", a letter or digit, then letters, digits,
 * "_", "-" and "." ("--fim-qwen-1.5b-default"). A run of hyphens alone, such
 * as a "----- common params -----" rule, is no flag. Answers its end or -1.
 */
function formEnd(line: string, at: number): number {
  const match = /^--?[A-Za-z0-9][A-Za-z0-9_.-]*/.exec(line.slice(at));
  if (!match) return -1;
  const end = at + match[0].length;
  const next = line[end];
  return next === undefined || next === ',' || next === ':' || isBlankChar(next) ? end : -1;
}

/**
 * Where the description starts when a separator stands at `at` right after the
 * forms: two or more blanks, or a colon or a hyphen with any blanks around it.
 * Answers -1 when none stands there.
 */
function separatorEnd(line: string, at: number): number {
  const afterBlanks = skipBlanks(line, at);
  if (afterBlanks - at >= 2) return afterBlanks;
  const mark = line[afterBlanks];
  if (mark === ':' || mark === '-') return skipBlanks(line, afterBlanks + 1);
  return -1;
}

const BRACKET_PAIRS: Record<string, string> = { ')': '(', ']': '[', '}': '{', '>': '<' };
const PLACEHOLDER_CHARS = /^[A-Za-z0-9_\-|.<>[\]{},/:=+()'"*;]+$/;

/**
 * Takes one word of a placeholder: "N", "FNAME", "<0|1>", "{none,layer,row}",
 * "<user>/<model>[:quant]", "TOKEN_ID(+/-)BIAS", "lo-hi". `open` holds the
 * brackets still open from the words before, so that a bracketed part may hold
 * blanks ("<tensor name pattern>=<buffer type>,..."). Outside brackets a plain
 * lower-case word (a description's first word) is none. False when the word
 * does not fit; `open` is then of no further use.
 */
function takePlaceholderWord(word: string, open: string[]): boolean {
  if (!PLACEHOLDER_CHARS.test(word)) return false;
  if (open.length === 0 && /^[a-z]+$/.test(word)) return false;
  for (const c of word) {
    if ('([{<'.includes(c)) open.push(c);
    else if (c in BRACKET_PAIRS && open.pop() !== BRACKET_PAIRS[c]) return false;
  }
  return true;
}

/**
 * Reads a trimmed line as an option line: one or more comma-separated flag
 * forms (short ones and at least one long one), an optional placeholder of
 * one or more words separated by single blanks, a separator (two or more
 * blanks, a lone colon or hyphen, or the end of the line) and the
 * description. Answers null for any other line.
 */
export function readOptionLine(line: string): OptionLine | null {
  const forms: string[] = [];
  let at = 0;
  for (;;) {
    const end = formEnd(line, at);
    if (end < 0) return null;
    forms.push(line.slice(at, end));
    if (line[end] !== ',') {
      at = end;
      break;
    }
    at = skipBlanks(line, end + 1);
  }
  const longForms = forms.filter((form) => form.startsWith('--'));
  const flag = longForms.at(-1);
  if (flag === undefined) return null;
  const short = forms[0] !== flag ? forms[0] : undefined;
  const record = (placeholder: string, description: string): OptionLine => ({
    ...(short !== undefined ? { short } : {}),
    flag,
    longForms,
    placeholder,
    description,
  });

  if (at === line.length) return record('', '');
  const direct = separatorEnd(line, at);
  if (direct >= 0) return record('', line.slice(direct));

  // One blank, then the placeholder's words up to a separator or the end, with
  // every bracket closed.
  const words: string[] = [];
  const open: string[] = [];
  let i = at + 1;
  while (i < line.length) {
    let end = i;
    while (end < line.length && !isBlankChar(line[end])) end++;
    const word = line.slice(i, end);
    if (words.length > 0 && open.length === 0 && (word === ':' || word === '-')) {
      return record(words.join(' '), line.slice(skipBlanks(line, end)));
    }
    if (!takePlaceholderWord(word, open)) return null;
    words.push(word);
    const next = skipBlanks(line, end);
    if (open.length === 0) {
      if (next === line.length) return record(words.join(' '), '');
      if (next - end >= 2) return record(words.join(' '), line.slice(next));
    } else if (next - end >= 2 || next === line.length) {
      return null;
    }
    i = next;
  }
  return null;
}
