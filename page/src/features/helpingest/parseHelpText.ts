import { unknownKind } from '../../catalogue';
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
  /** The opposite form of a "paired" record. */
  offFlag?: string;
  /** The line's placeholder ("N", "TYPE"); empty when it has none. */
  placeholder?: string;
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
/** How a help text states a switch's default. */
const TRUE_WORDS = new Set(['true', 'enabled', 'on', 'yes']);
const FALSE_WORDS = new Set(['false', 'disabled', 'off', 'no']);

/**
 * The text after the first "default:" of a description: a quoted text standing
 * alone without its quotes ("default: 'auto'" gives auto), otherwise up to a
 * comma or a closing parenthesis.
 */
function statedDefault(description: string): string | null {
  const match = /\bdefault:[ \t]*(?:(["'`])(.*?)\1[ \t]*(?=$|[,;()])|([^,)]*))/i.exec(description);
  if (!match) return null;
  return trimBlanks(match[2] ?? match[3] ?? '');
}

/**
 * The record's default: the "(default: X)" of its description when X fits
 * the type, else false for a switch, 0 for a number, the first choice of an
 * enum and the empty text otherwise. A paired switch takes the stated default
 * when it reads as on or off, and has none otherwise.
 */
function defaultFor(record: DraftFlag): FlagValue | undefined {
  const stated = statedDefault(record.description);
  const word = stated?.toLowerCase() ?? '';
  switch (record.type) {
    case 'boolean':
      return stated === 'true';
    case 'paired':
      if (TRUE_WORDS.has(word)) return true;
      return FALSE_WORDS.has(word) ? false : undefined;
    case 'number':
      return stated !== null && NUMBER_TEXT.test(stated) ? Number(stated) : 0;
    case 'enum':
      return record.options?.find((option) => option === word) ?? record.options?.[0] ?? '';
    case 'string':
    case 'file':
    case 'directory': {
      if (stated === null) return '';
      if (stated === '' || /\s/.test(stated) || NO_VALUE_WORDS.has(word)) return '';
      return stated;
    }
    default:
      return unknownKind(record.type);
  }
}

/**
 * The choices that a word placeholder ("TYPE", "MODE") lists in its help: the
 * "- word: what it does" lines under it, or an "allowed values: a, b, c" line.
 * Null unless there are two or more and the stated default, if any, is one of them.
 */
function listedChoices(record: DraftFlag): string[] | null {
  if (!/^[A-Z][A-Z_]*$/.test(record.placeholder ?? '')) return null;
  const lines = record.detailedHelp.split('\n');
  let choices = lines.flatMap((line) => /^- ([A-Za-z0-9_.+-]+):/.exec(line)?.[1] ?? []);
  const allowed = lines.map((line) => /^allowed values: (.+)$/i.exec(line)?.[1]).find((found) => found !== undefined);
  if (choices.length < 2 && allowed !== undefined) choices = allowed.split(',').map(trimBlanks);
  if (choices.length < 2 || choices.some((choice) => !/^[A-Za-z0-9_.+-]+$/.test(choice))) return null;
  const stated = statedDefault(record.description);
  return stated === null || choices.includes(stated) ? choices : null;
}

/**
 * The finished record: every field kept, the description falling back to
 * "Custom flag argument" when empty, a text option whose help lists its
 * choices read as an enum, and the default value settled by type. The
 * category stands in only for a record that has none of its own.
 */
export function normalizeFlag(draft: DraftFlag, category: string): ParsedFlag {
  const choices = draft.type === 'string' ? listedChoices(draft) : null;
  const record: DraftFlag = choices ? { ...draft, type: 'enum', options: choices } : draft;
  const defaultValue = defaultFor(record);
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
    ...(record.offFlag !== undefined ? { offFlag: record.offFlag } : {}),
    description: record.description === '' ? FALLBACK_DESCRIPTION : record.description,
    detailedHelp: record.detailedHelp,
    ...(defaultValue !== undefined ? { defaultValue } : {}),
    ...(record.aliases !== undefined ? { aliases: record.aliases } : {}),
  };
  return finished;
}

/** Long forms of options that only print something and end the program: nothing to start a server with. */
const PRINT_AND_EXIT_FLAGS = new Set([
  '--help',
  '--usage',
  '--version',
  '--license',
  '--completion-bash',
  '--cache-list',
  '--list-devices',
]);

/** Whether an option line is one of those: a known form, or a description that prints or shows and exits. */
function printsAndExits(longForms: readonly string[], description: string): boolean {
  return longForms.some((form) => PRINT_AND_EXIT_FLAGS.has(form)) || /^(print|show)\b.*\band exit\b/i.test(description);
}

const NEGATION = '--no-';

/**
 * The two forms of a line that lists an option and its opposite
 * ("--jinja, --no-jinja", "--ui, --webui, --no-ui, --no-webui"): the last
 * positive form that has its "--no-" twin on the line (else the last positive
 * form), and that twin (else the last negative form). Null for any other line.
 */
function pairedForms(longForms: readonly string[]): { on: string; off: string } | null {
  const negatives = longForms.filter((form) => form.startsWith(NEGATION));
  const positives = longForms.filter((form) => !form.startsWith(NEGATION));
  if (negatives.length === 0 || positives.length === 0) return null;
  const twinned = positives.filter((form) => negatives.includes(NEGATION + form.slice(2)));
  const on = twinned.at(-1) ?? positives.at(-1)!;
  const twin = NEGATION + on.slice(2);
  return { on, off: negatives.includes(twin) ? twin : negatives.at(-1)! };
}

/** The draft record of an option line, or null for any other line. */
function draftFromLine(line: string, category: string): DraftFlag | null {
  const option = readOptionLine(line);
  if (!option) return null;
  const description = trimBlanks(option.description);
  const paired = option.placeholder === '' ? pairedForms(option.longForms) : null;
  const flag = paired ? paired.on : option.flag;
  const { type, options } = paired ? { type: 'paired' as const, options: undefined } : inferFlagType(option.placeholder, flag, description);
  // The first form stands as the short one unless it is one of the two that are written.
  const short = option.short !== undefined && option.short !== flag && option.short !== paired?.off ? option.short : undefined;
  return {
    id: idFromFlag(flag),
    flag,
    ...(short !== undefined ? { short } : {}),
    name: labelFromFlag(flag),
    category: sectionCategory(line) ?? category,
    type,
    ...(options !== undefined ? { options } : {}),
    ...(paired ? { offFlag: paired.off } : {}),
    placeholder: option.placeholder,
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
 * a line whose long forms are all taken already gives none, and neither does
 * an option that only prints something and exits (`--help`, `--version`).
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
        if (!printsAndExits(forms, current.description)) result.push(normalizeFlag(current, section));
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
    const indent = indentOf(rawLine);
    const open = current as DraftFlag | null;
    // Blanks indented as deep as a description are a pause inside it; an empty line ends it.
    if (line === '' && !(open !== null && indent > currentIndent)) {
      finishCurrent();
      continue;
    }
    if (line === '') continue;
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
