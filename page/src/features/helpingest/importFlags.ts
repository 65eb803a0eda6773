import { DEFAULT_FLAGS } from '../../catalogue';
import type { FlagDefinition } from '../../catalogue';
import type { ParsedFlag } from './parseHelpText';

const BUILT_IN_IDS = new Set(DEFAULT_FLAGS.map((record) => record.id));

type Mutable<T> = { -readonly [K in keyof T]: T[K] };

/** The record as the live list keeps it: without the other long forms of its help line. */
function withoutAliases(record: ParsedFlag): FlagDefinition {
  if (record.aliases === undefined) return record;
  const { aliases: _aliases, ...rest } = record;
  return rest;
}

/**
 * A built-in option updated from its help line. It keeps its id, name,
 * category, texts, server mark and place, and so everything it writes on
 * the command line, except where the help shows another kind of option: a
 * bare switch where the built-in takes a value, or the reverse (an older
 * build's "-fa, --flash-attn" switch). Then the help's type, choices and
 * default are taken. A help line listing choices gives its choices; the
 * built-in's default stays when it is one of them.
 */
function updatedBuiltIn(builtIn: FlagDefinition, parsed: ParsedFlag): FlagDefinition {
  const kindChanged = (builtIn.type === 'boolean') !== (parsed.type === 'boolean');
  if (!kindChanged && parsed.type !== 'enum') return builtIn;
  const updated: Mutable<FlagDefinition> = { ...builtIn, type: parsed.type };
  delete updated.options;
  if (parsed.options !== undefined) updated.options = parsed.options;
  const keepsDefault = !kindChanged && builtIn.defaultValue !== undefined && (parsed.options ?? []).includes(String(builtIn.defaultValue));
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
 * matches is replaced at its place by the imported one under the old id, so
 * values and switches stay with it. Records matching nothing follow at the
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
      BUILT_IN_IDS.has(existing.id) ? updatedBuiltIn(existing, record) : { ...plain, id: existing.id, flag: existing.flag },
    );
  }
  return [...byFlag.values()];
}
