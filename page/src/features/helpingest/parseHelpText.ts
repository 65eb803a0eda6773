import type { FlagDefinition, FlagType, FlagValue } from '../../catalogue';
import { inferFlagType } from './inferFlagType';
import { readOptionLine } from './optionLine';
import { sectionCategory } from './sectionRules';
import { trimBlanks } from './text';

/** A record read from an option line, before its description and default are settled. */
export interface DraftFlag {
  id: string;
  flag: string;
  short?: string;
  name: string;
  category?: string;
  type: FlagType;
  options?: readonly string[];
  description: string;
  detailedHelp: string;
}

const FALLBACK_DESCRIPTION = 'Custom flag argument';
const START_CATEGORY = 'custom';

/** "--ctx-size" gives "Ctx Size": the pieces between hyphens, each with its first character in upper case. */
export function labelFromFlag(flag: string): string {
  const bare = flag.startsWith('--') ? flag.slice(2) : flag;
  return bare
    .split('-')
    .map((piece) => piece.charAt(0).toUpperCase() + piece.slice(1))
    .join(' ');
}

/** "--ctx-size" gives "ctx_size". */
export function idFromFlag(flag: string): string {
  const bare = flag.startsWith('--') ? flag.slice(2) : flag;
  return bare.replace(/-/g, '_');
}

function defaultFor(record: DraftFlag): FlagValue {
  if (record.type === 'boolean') return false;
  if (record.type === 'number') return 0;
  if (record.options && record.options.length > 0) return record.options[0];
  return '';
}

/**
 * The finished record: every field kept, the description falling back to
 * "Custom flag argument" when empty, and the default value settled by type.
 * The category stands in only for a record that has none of its own.
 */
export function normalizeFlag(record: DraftFlag, category: string): FlagDefinition {
  const finished: {
    -readonly [K in keyof FlagDefinition]: FlagDefinition[K];
  } = {
    id: record.id,
    flag: record.flag,
    ...(record.short !== undefined ? { short: record.short } : {}),
    name: record.name,
    category: record.category ?? category,
    type: record.type,
    ...(record.options !== undefined ? { options: record.options } : {}),
    description: record.description === '' ? FALLBACK_DESCRIPTION : record.description,
    detailedHelp: record.detailedHelp,
    defaultValue: defaultFor(record),
  };
  return finished;
}

function draftFromLine(line: string, category: string): DraftFlag | null {
  const option = readOptionLine(line);
  if (!option) return null;
  const description = trimBlanks(option.description);
  const { type, options } = inferFlagType(option.placeholder, option.flag, description);
  return {
    id: idFromFlag(option.flag),
    flag: option.flag,
    ...(option.short !== undefined ? { short: option.short } : {}),
    name: labelFromFlag(option.flag),
    category,
    type,
    ...(options !== undefined ? { options } : {}),
    description,
    detailedHelp: description,
  };
}

/**
 * The option records of a `--help` text, in the order of their option lines,
 * at most one per long flag (the first one wins). Section headings and words
 * in the lines file the options under categories as they go.
 */
export function parseHelpText(text: string): FlagDefinition[] {
  const result: FlagDefinition[] = [];
  const taken = new Set<string>();
  let category = START_CATEGORY;
  let current: DraftFlag | null = null;

  const finishCurrent = () => {
    if (current && !taken.has(current.flag)) {
      taken.add(current.flag);
      result.push(normalizeFlag(current, category));
    }
    current = null;
  };

  for (const rawLine of text.split('\n')) {
    const line = trimBlanks(rawLine);
    if (line === '') {
      finishCurrent();
      continue;
    }
    category = sectionCategory(line) ?? category;
    const draft = draftFromLine(line, category);
    if (draft) {
      finishCurrent();
      current = draft;
    } else if (current !== null && (current as DraftFlag).description !== '') {
      const open: DraftFlag = current;
      open.description = `${open.description} ${line}`;
      open.detailedHelp = `${open.detailedHelp}\n${line}`;
    }
  }
  finishCurrent();
  return result;
}
