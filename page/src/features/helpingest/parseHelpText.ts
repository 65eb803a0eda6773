import type { FlagDefinition, FlagType, FlagValue } from '../../catalogue';
import { inferFlagType } from './inferFlagType';
import { readOptionLine } from './optionLine';
import { sectionCategory } from './sectionRules';
import { trimBlanks } from '../../lib/text';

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
  /** Every long form of the line when it had more than one ("--embedding, --embeddings"). */
  aliases?: readonly string[];
}

/** A parsed record: an option record that may name the other long forms of its line. */
export type ParsedFlag = FlagDefinition & { readonly aliases?: readonly string[] };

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

/** Server defaults that mean "nothing given": such a text is no value to write. */
const NO_VALUE_WORDS = new Set(['none', 'unused', 'disabled', 'enabled', 'empty', 'unset']);
const NUMBER_TEXT = /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/;

/** The text after the first "default:" of a description, up to a comma or a closing parenthesis. */
function statedDefault(description: string): string | null {
  const match = /\bdefault:[ \t]*([^,)]*)/i.exec(description);
  const stated = match?.[1];
  return stated === undefined ? null : trimBlanks(stated);
}

/**
 * The record's default: the "(default: X)" of its description when X fits
 * the type, else false for a switch, 0 for a number, the first choice of an
 * enum and the empty text otherwise.
 */
function defaultFor(record: DraftFlag): FlagValue {
  const stated = statedDefault(record.description);
  if (record.type === 'boolean') {
    if (stated === 'true') return true;
    return false;
  }
  if (record.type === 'number') {
    return stated !== null && NUMBER_TEXT.test(stated) ? Number(stated) : 0;
  }
  const firstOption = record.options?.[0];
  if (record.options && firstOption !== undefined) {
    const choice = stated === null ? undefined : record.options.find((option) => option === stated.toLowerCase());
    return choice ?? firstOption;
  }
  if (stated === null) return '';
  const text = stated.replace(/^(["'`])(.*)\1$/, '$2');
  if (text === '' || /\s/.test(text) || NO_VALUE_WORDS.has(text.toLowerCase())) return '';
  return text;
}

/**
 * The finished record: every field kept, the description falling back to
 * "Custom flag argument" when empty, and the default value settled by type.
 * The category stands in only for a record that has none of its own.
 */
export function normalizeFlag(record: DraftFlag, category: string): ParsedFlag {
  const finished: {
    -readonly [K in keyof ParsedFlag]: ParsedFlag[K];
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
    ...(record.aliases !== undefined ? { aliases: record.aliases } : {}),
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
    category: sectionCategory(line) ?? category,
    type,
    ...(options !== undefined ? { options } : {}),
    description,
    detailedHelp: description,
    ...(option.longForms.length > 1 ? { aliases: option.longForms } : {}),
  };
}

function indentOf(line: string): number {
  return line.length - line.replace(/^[ \t]+/, '').length;
}

/**
 * The option records of a `--help` text, one per option line, in their order;
 * a line whose long forms are all taken already gives none.
 *
 * An option line is one or more flag forms, a placeholder and a description;
 * the lines after it that are indented deeper (or that do not read as an
 * option line while it has a description) continue it. Any other line is a
 * heading: it sets the category of the options under it by the section words,
 * or `custom` when it names none. An option's own line may name its category
 * too; its description's later lines never change a category.
 */
export function parseHelpText(text: string): ParsedFlag[] {
  const result: ParsedFlag[] = [];
  const taken = new Set<string>();
  let section = START_CATEGORY;
  let current: DraftFlag | null = null;
  let currentIndent = 0;

  const finishCurrent = () => {
    if (current) {
      const forms = current.aliases ?? [current.flag];
      if (!forms.some((form) => taken.has(form))) {
        for (const form of forms) taken.add(form);
        result.push(normalizeFlag(current, section));
      }
    }
    current = null;
  };
  const continueCurrent = (open: DraftFlag, line: string) => {
    open.description = open.description === '' ? line : `${open.description} ${line}`;
    open.detailedHelp = open.detailedHelp === '' ? line : `${open.detailedHelp}\n${line}`;
  };

  for (const rawLine of text.split('\n')) {
    const line = trimBlanks(rawLine);
    if (line === '') {
      finishCurrent();
      continue;
    }
    const indent = indentOf(rawLine);
    const open = current as DraftFlag | null;
    if (open !== null && indent > currentIndent) {
      continueCurrent(open, line);
      continue;
    }
    const draft = draftFromLine(line, section);
    if (draft) {
      finishCurrent();
      current = draft;
      currentIndent = indent;
    } else if (open !== null && open.description !== '') {
      continueCurrent(open, line);
    } else {
      finishCurrent();
      section = sectionCategory(line) ?? START_CATEGORY;
    }
  }
  finishCurrent();
  return result;
}
