import { DEFAULT_FLAGS } from '../../catalogue';
import type { FlagDefinition } from '../../catalogue';
import { labelFromFlag } from './parseHelpText';
import type { ParsedFlag } from './parseHelpText';

const BUILT_IN_IDS = new Set(DEFAULT_FLAGS.map((record) => record.id));

type Mutable<T> = { -readonly [K in keyof T]: T[K] };

/** The record as the live list keeps it: without the other long forms of its help line. */
function withoutAliases(record: ParsedFlag): FlagDefinition {
  if (record.aliases === undefined) return record;
  const { aliases: _aliases, ...rest } = record;
  return rest;
}

/** How an option is written: a bare switch, a switch with two forms, or an option and its value. */
function shapeOf(def: FlagDefinition): 'switch' | 'paired' | 'value' {
  if (def.type === 'boolean') return 'switch';
  return def.type === 'paired' ? 'paired' : 'value';
}

const switchLike = (def: FlagDefinition) => shapeOf(def) !== 'value';

/**
 * A paired record written under `flag`, one of its line's forms: a negative
 * form takes the place of the off form, and the positive one becomes the off
 * form, with the default turned (so that an older record that wrote `--no-x`
 * keeps writing it for true); a positive form takes the place of the on form.
 * Any other record is returned as it is.
 */
function pairedAs(record: FlagDefinition, flag: string): FlagDefinition {
  if (record.type !== 'paired' || record.flag === flag) return record;
  const negative = flag === record.offFlag || (flag.startsWith('--no-') && !record.flag.startsWith('--no-'));
  if (!negative) return { ...record, flag };
  const turned: Mutable<FlagDefinition> = { ...record, flag, offFlag: record.flag, name: labelFromFlag(flag) };
  if (typeof record.defaultValue === 'boolean') turned.defaultValue = !record.defaultValue;
  return turned;
}

/**
 * A built-in option updated from its help line. It keeps its id, name,
 * category, texts, server mark and place, and so everything it writes on
 * the command line, except where the help shows another way of writing it:
 * a bare switch, a switch with two forms, or an option with a value (an
 * older build's bare "-fa, --flash-attn" switch, or "--jinja, --no-jinja"
 * where the built-in knows one form). Then the help's kind, choices, forms
 * and default are taken. A help line listing choices gives its choices; the
 * built-in's default stays when it is one of them.
 */
function updatedBuiltIn(builtIn: FlagDefinition, found: ParsedFlag): FlagDefinition {
  const parsed = pairedAs(found, builtIn.flag);
  const kindChanged = shapeOf(builtIn) !== shapeOf(parsed);
  if (!kindChanged && parsed.type !== 'enum') return builtIn;
  const updated: Mutable<FlagDefinition> = { ...builtIn, type: parsed.type };
  delete updated.options;
  delete updated.offFlag;
  if (parsed.options !== undefined) updated.options = parsed.options;
  if (parsed.offFlag !== undefined) updated.offFlag = parsed.offFlag;
  const keepsDefault = kindChanged
    ? // Between a bare switch and a paired one the built-in's default (on: its own form) still holds.
      switchLike(builtIn) && switchLike(parsed) && typeof builtIn.defaultValue === 'boolean'
    : builtIn.defaultValue !== undefined && (parsed.options ?? []).includes(String(builtIn.defaultValue));
  if (!keepsDefault) {
    if (parsed.defaultValue === undefined) delete updated.defaultValue;
    else updated.defaultValue = parsed.defaultValue;
  }
  return updated;
}

/**
 * The live list with imported records merged in. An imported record matches
 * the record whose long flag is one of its line's long forms. A built-in it
 * matches is updated in place (see `updatedBuiltIn`); any other record it
 * matches is replaced at its place by the imported one under the old id and
 * flag (a paired record turned to that flag), so values and switches stay
 * with it and mean what they meant. Records matching nothing follow at the
 * end in their imported order, and records of the current list that share a
 * flag end up as one (the later one at the earlier one's place).
 */
export function mergeImportedFlags(current: readonly FlagDefinition[], imported: readonly ParsedFlag[]): FlagDefinition[] {
  const byFlag = new Map<string, FlagDefinition>();
  for (const record of current) byFlag.set(record.flag, record);
  for (const record of imported) {
    const forms = record.aliases ?? [record.flag];
    const matchedFlag = forms.find((form) => byFlag.has(form));
    const plain = withoutAliases(record);
    if (matchedFlag === undefined) {
      byFlag.set(record.flag, plain);
      continue;
    }
    const existing = byFlag.get(matchedFlag)!;
    byFlag.set(
      matchedFlag,
      BUILT_IN_IDS.has(existing.id)
        ? updatedBuiltIn(existing, record)
        : { ...pairedAs(plain, existing.flag), id: existing.id, flag: existing.flag },
    );
  }
  return [...byFlag.values()];
}
