/**
 * Reads the text pieces of a streamed chat answer. Text is fed as it is
 * decoded; it is cut at every "\n" and the unfinished rest waits for the next
 * feed. Lines other than "data:" lines, the "[DONE]" mark, payloads that are
 * not JSON and chunks without text are passed over. A last line that never
 * gets its "\n" is never read.
 */
export class StreamReader {
  private carry = '';

  /** The non-empty pieces of the complete lines in `text` (and in what was carried over). */
  feed(text: string): string[] {
    const lines = (this.carry + text).split('\n');
    this.carry = lines.pop() ?? '';
    const pieces: string[] = [];
    for (const line of lines) {
      const piece = pieceOfLine(line);
      if (piece !== null) pieces.push(piece);
    }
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
