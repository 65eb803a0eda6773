// Quoting for a line pasted at the Windows command prompt (cmd.exe reading what
// is typed, not a batch file). Two readers take the line apart in turn:
//
// 1. cmd.exe expands %NAME% (and %NAME:...%) wherever NAME is a defined
//    variable, inside quotes or not, and has no escape for "%" at the prompt:
//    the "%%" of a batch file stays "%%". Then it removes each "^" outside its
//    quoted regions, taking the next character literally; a quote opens or
//    closes a region unless a "^" precedes it. Outside the regions & | < > ( )
//    run, pipe or redirect, and a "^" at the end of the line asks for more.
// 2. The program's C runtime (CommandLineToArgvW's rules) splits what is left
//    into arguments: blanks outside quotes separate them; 2n backslashes before
//    a quote give n and the quote opens or closes; 2n+1 give n and a literal
//    quote; other backslashes are literal.
//
// A text holding "%" or a quote is therefore written with escaped quotes around
// it, ^"...^": cmd.exe sees no quoted region at all, while the C runtime sees
// one argument in quotes. Inside, every character special to cmd.exe gets a
// "^", a quote of the text becomes \^" (with the backslashes before it doubled
// and one added), and each "%" is followed by a "^": every name cmd.exe could
// try to expand then begins with "^", which no variable's name does, and the
// caret is gone before the program sees the line. The "^" after a "%" escapes
// whatever follows it, so a following character that needs a "^" gets no
// second one.

import { ScriptBuildError } from './quoting';

/** The characters cmd.exe reads outside quoted regions. */
const CMD_SPECIAL = '&|<>()^';

/** Characters that make a text go inside quotes: the separators, cmd.exe's specials and the control characters. */
// eslint-disable-next-line no-control-regex -- control characters are quoted too
const NEEDS_QUOTES = /[ \t&|<>()^\x00-\x1f\x7f]/;

/** A text in escaped quotes, for a text holding "%" or a quote (see above). */
function escapedQuotes(text: string): string {
  let out = '^"';
  let backslashes = 0;
  let afterPercent = false;
  const write = (piece: string) => {
    out += afterPercent && piece.startsWith('^') ? piece.slice(1) : piece;
    afterPercent = false;
  };
  for (const ch of text) {
    if (ch === '\\') {
      backslashes += 1;
      continue;
    }
    const before = '\\'.repeat(ch === '"' ? backslashes * 2 + 1 : backslashes);
    backslashes = 0;
    if (ch === '"') write(`${before}^"`);
    else if (ch === '%') {
      write(`${before}%^`);
      afterPercent = true;
    } else if (CMD_SPECIAL.includes(ch)) write(`${before}^${ch}`);
    else write(before + ch);
  }
  write(`${'\\'.repeat(backslashes * 2)}^"`);
  return out;
}

/**
 * One argument written for the command prompt, so that the program receives
 * exactly `text`: bare when it holds nothing special, in double quotes (with
 * the backslashes before the closing quote doubled) when it holds a blank or a
 * character special to cmd.exe or `quoted` asks for them, and in escaped quotes
 * when it holds "%" or a quote. Line breaks cannot be written at all; callers
 * refuse them first.
 */
export function promptWord(text: string, quoted = false): string {
  if (text === '') return '""';
  if (text.includes('%') || text.includes('"')) return escapedQuotes(text);
  if (!quoted && !NEEDS_QUOTES.test(text)) return text;
  const trailing = /\\*$/.exec(text)![0].length;
  return `"${text}${'\\'.repeat(trailing)}"`;
}

/** The program's word of a command-prompt line: always in double quotes unless plain, never with "%" or a quote. */
export function promptProgram(path: string, plain: boolean): string {
  if (path.includes('"')) {
    throw new ScriptBuildError('The executable path holds a double quote, which a Windows path cannot contain.');
  }
  if (path.includes('%')) {
    throw new ScriptBuildError('The executable path holds "%", which the command prompt would read as a variable; export a .BAT instead.');
  }
  return promptWord(path, !plain);
}
