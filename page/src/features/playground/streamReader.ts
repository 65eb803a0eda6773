import { STREAM_LINE_MAX_CHARS } from './answerLimits';

/**
 * Reads the text pieces of a streamed chat answer. Text is fed as it is
 * decoded; it is cut at every "\n" and the unfinished rest waits for the next
 * feed. Lines other than "data:" lines, the "[DONE]" mark, payloads that are
 * not JSON and chunks without text are passed over. A last line that never
 * gets its "\n" is never read. A line that grows beyond `maxLine` characters
 * without its end is given up on: `overlong` turns true and nothing more is read.
 */
export class StreamReader {
  private carry = '';
  private tooLong = false;

  constructor(private readonly maxLine: number = STREAM_LINE_MAX_CHARS) {}

  /** Whether a line grew beyond the bound without its end. */
  get overlong(): boolean {
    return this.tooLong;
  }

  /** The non-empty pieces of the complete lines in `text` (and in what was carried over). */
  feed(text: string): string[] {
    if (this.tooLong) return [];
    const end = text.lastIndexOf('\n');
    if (end < 0) {
      // Only the new text is searched, so a long line costs its length once.
      this.carry += text;
      this.tooLong = this.carry.length > this.maxLine;
      if (this.tooLong) this.carry = '';
      return [];
    }
    const lines = (this.carry + text.slice(0, end)).split('\n');
    this.carry = text.slice(end + 1);
    const pieces: string[] = [];
    for (const line of lines) {
      if (line.length > this.maxLine) {
        this.tooLong = true;
        break;
      }
      const piece = pieceOfLine(line);
      if (piece !== null) pieces.push(piece);
    }
    if (this.carry.length > this.maxLine) this.tooLong = true;
    return pieces;
  }
}

/** The text piece of one stream line, or null when the line carries none. */
export function pieceOfLine(rawLine: string): string | null {
  const line = rawLine.trim();
  if (!line.startsWith('data:')) return null;
  const payload = line.slice('data:'.length).trim();
  if (payload === '[DONE]') return null;
  let chunk: unknown;
  try {
    chunk = JSON.parse(payload);
  } catch {
    return null;
  }
  const content = member(member(first(member(chunk, 'choices')), 'delta'), 'content');
  return typeof content === 'string' && content !== '' ? content : null;
}

function member(value: unknown, key: string): unknown {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>)[key] : undefined;
}

function first(value: unknown): unknown {
  return Array.isArray(value) ? value[0] : undefined;
}
