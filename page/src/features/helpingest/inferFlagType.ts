import type { FlagType } from '../../catalogue';
import { trimBlanks } from './text';

export interface InferredType {
  type: FlagType;
  /** Present for `enum` only. */
  options?: string[];
}

const containsAny = (text: string, words: readonly string[]) => words.some((word) => text.includes(word));

/** The kind of value an option takes, from its placeholder, long flag and description. */
export function inferFlagType(placeholder: string, flag: string, description: string): InferredType {
  const p = placeholder.toLowerCase();
  const f = flag.toLowerCase();
  const d = description.toLowerCase();

  if (p.includes('|')) {
    const options = p
      .replace(/[<>[\]]/g, '')
      .split('|')
      .map(trimBlanks)
      .filter((piece) => piece !== '');
    if (options.length > 0) return { type: 'enum', options };
  }
  if (containsAny(f, ['file', 'model', 'lora', 'mmproj']) || containsAny(p, ['fname', 'path', 'file'])) {
    const isDirectory = f.includes('path') && !f.includes('file') && (f.includes('dir') || d.includes('directory'));
    return { type: isDirectory ? 'directory' : 'file' };
  }
  if (p === 'n' || containsAny(p, ['int', 'float', 'val', 'num', 'size', 'port', 'threads', 'temp', 'layers'])) {
    return { type: 'number' };
  }
  if (p === '' && (containsAny(d, ['enable', 'disable', 'toggle', 'flag']) || f.startsWith('--no-') || f.startsWith('--enable-'))) {
    return { type: 'boolean' };
  }
  return { type: 'string' };
}
