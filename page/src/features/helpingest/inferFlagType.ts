import type { FlagType } from '../../catalogue';
import { trimBlanks } from '../../lib/text';

export interface InferredType {
  type: FlagType;
  /** Present for `enum` only. */
  options?: string[];
}

/** Placeholder words (whole, or one "_"-separated piece) that stand for a number. */
const NUMBER_WORDS = new Set([
  'N',
  'F',
  'P',
  'INT',
  'INTEGER',
  'FLOAT',
  'NUM',
  'NUMBER',
  'SIZE',
  'PORT',
  'THREADS',
  'TEMP',
  'LAYERS',
  'INDEX',
  'SEED',
  'SIMILARITY',
  'COUNT',
]);

/** The choices of "<0|1>", "[on|off|auto]" or "{none,layer,row}", lower-cased; none for any other placeholder. */
function choicesOf(placeholder: string): string[] | null {
  const p = placeholder.toLowerCase();
  let pieces: string[];
  if (p.includes('|')) pieces = p.replace(/[<>[\]{}]/g, '').split('|');
  else if (/^\{[^{}]*,[^{}]*\}$/.test(p)) pieces = p.slice(1, -1).split(',');
  else return null;
  const options = pieces.map(trimBlanks).filter((piece) => piece !== '');
  return options.length > 0 ? options : null;
}

function isNumberPlaceholder(placeholder: string): boolean {
  const p = placeholder.toUpperCase();
  if (/^<-?\d+(\.\d+)?(\.\.\.?|-)-?\d+(\.\d+)?>$/.test(p)) return true;
  if (!/^[A-Z0-9_]+$/.test(p)) return false;
  return NUMBER_WORDS.has(p) || p.split('_').some((piece) => NUMBER_WORDS.has(piece) && piece.length > 1);
}

/**
 * The kind of value an option takes, read from its line: no placeholder is a
 * switch; a placeholder listing choices is an `enum`; FNAME, FILE, PATH and
 * DIR placeholders name a file or a folder; N, F and the other number words
 * a number; anything else is text.
 */
export function inferFlagType(placeholder: string, flag: string, description: string): InferredType {
  const p = placeholder.toLowerCase();
  const f = flag.toLowerCase();
  const d = description.toLowerCase();

  if (trimBlanks(p) === '') return { type: 'boolean' };
  const options = choicesOf(placeholder);
  if (options) return { type: 'enum', options };
  if (/fname|file|path|dir/.test(p)) {
    const names = p.includes('fname') || p.includes('file') || f.includes('file');
    const isDirectory = !names && (p.includes('dir') || p.includes('path') || f.includes('dir') || d.includes('directory'));
    return { type: isDirectory ? 'directory' : 'file' };
  }
  if (isNumberPlaceholder(placeholder)) return { type: 'number' };
  return { type: 'string' };
}
