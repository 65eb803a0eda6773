import { isBlankChar, isFlagChar, isPlaceholderChar } from './text';

/** The parts of one option line of a help text. */
export interface OptionLine {
  short?: string;
  flag: string;
  placeholder: string;
  description: string;
}

function skipBlanks(line: string, at: number): number {
  let i = at;
  while (isBlankChar(line[i])) i++;
  return i;
}

/**
 * A separator at `at`: two or more blanks, else a colon or a hyphen with any
 * blanks around it; the separator takes all blanks after it. Answers where
 * the description starts, or -1 when no separator stands there.
 */
function separatorEnd(line: string, at: number): number {
  const afterBlanks = skipBlanks(line, at);
  if (afterBlanks - at >= 2) return afterBlanks;
  const mark = line[afterBlanks];
  if (mark === ':' || mark === '-') return skipBlanks(line, afterBlanks + 1);
  return -1;
}

/** Runs of flag and placeholder characters are read whole: they are never cut shorter to make a line fit. */
function runEnd(line: string, at: number, accept: (c: string | undefined) => boolean): number {
  let i = at;
  while (accept(line[i])) i++;
  return i;
}

function readFromLongFlag(line: string, at: number): Omit<OptionLine, 'short'> | null {
  if (line[at] !== '-' || line[at + 1] !== '-') return null;
  const flagEnd = runEnd(line, at + 2, isFlagChar);
  if (flagEnd === at + 2) return null;
  const flag = line.slice(at, flagEnd);

  const placeholderStart = skipBlanks(line, flagEnd);
  if (placeholderStart > flagEnd) {
    const placeholderEnd = runEnd(line, placeholderStart, isPlaceholderChar);
    if (placeholderEnd > placeholderStart) {
      const descriptionStart = separatorEnd(line, placeholderEnd);
      if (descriptionStart >= 0) {
        return { flag, placeholder: line.slice(placeholderStart, placeholderEnd), description: line.slice(descriptionStart) };
      }
    }
  }
  const descriptionStart = separatorEnd(line, flagEnd);
  if (descriptionStart < 0) return null;
  return { flag, placeholder: '', description: line.slice(descriptionStart) };
}

/**
 * Reads a trimmed line as an option line: an optional short flag with its
 * comma and blanks, the long flag, an optional placeholder, a separator and
 * the description. Answers null for any other line.
 */
export function readOptionLine(line: string): OptionLine | null {
  if (line[0] === '-') {
    const shortEnd = runEnd(line, 1, isFlagChar);
    if (shortEnd > 1 && line[shortEnd] === ',') {
      const longStart = skipBlanks(line, shortEnd + 1);
      if (longStart > shortEnd + 1) {
        const rest = readFromLongFlag(line, longStart);
        if (rest) return { short: line.slice(0, shortEnd), ...rest };
      }
    }
  }
  return readFromLongFlag(line, 0);
}
