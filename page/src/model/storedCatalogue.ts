import { DEFAULT_FLAGS, EARLIER_KINDS, RETIRED_FLAGS } from '../catalogue';
import type { FlagDefinition, FlagValue, OptionKind } from '../catalogue';
import type { FlagList, FlagValues } from './types';

const BUILT_IN = new Map(DEFAULT_FLAGS.map((def) => [def.id, def]));
const RETIRED_IDS = new Set(RETIRED_FLAGS.map((retired) => retired.id));

function sameKind(a: OptionKind, b: OptionKind): boolean {
  return a.type === b.type && a.offFlag === b.offFlag && JSON.stringify(a.options ?? null) === JSON.stringify(b.options ?? null);
}

/**
 * A stored built-in as this catalogue has it. Only what a help import changes of a
 * built-in is kept from the stored record: its kind, choices, opposite form and
 * default, unless that kind is the one this catalogue or an earlier one gave it
 * (then the stored record is merely an older catalogue's).
 */
function currentBuiltIn(stored: FlagDefinition, builtIn: FlagDefinition): FlagDefinition {
  const catalogued = [builtIn, ...(EARLIER_KINDS[builtIn.id] ?? [])];
  if (catalogued.some((kind) => sameKind(kind, stored))) return builtIn;
  const imported: { -readonly [K in keyof FlagDefinition]: FlagDefinition[K] } = { ...builtIn, type: stored.type };
  for (const key of ['options', 'offFlag', 'defaultValue'] as const) {
    if (stored[key] === undefined) delete imported[key];
    else (imported as Record<string, unknown>)[key] = stored[key];
  }
  return Object.freeze(imported);
}

function isRetired(def: FlagDefinition): boolean {
  return RETIRED_FLAGS.some((retired) => retired.id === def.id && retired.flag === def.flag);
}

/**
 * A stored option list brought to this catalogue: the built-ins of an earlier
 * catalogue that no build takes any longer are left out, every built-in is this
 * catalogue's (with the kind an import gave it, see `currentBuiltIn`), and the
 * built-ins the list lacks follow at its end in catalogue order. Imported and
 * custom records stay as stored.
 */
export function withCurrentCatalogue(stored: FlagList): FlagList {
  const kept = stored.filter((def) => !isRetired(def));
  const brought = kept.map((def) => {
    const builtIn = BUILT_IN.get(def.id);
    return builtIn !== undefined && builtIn.flag === def.flag ? currentBuiltIn(def, builtIn) : def;
  });
  const flagsTaken = new Set(brought.map((f) => f.flag));
  const idsTaken = new Set(brought.map((f) => f.id));
  const missing = DEFAULT_FLAGS.filter((f) => !flagsTaken.has(f.flag) && !idsTaken.has(f.id));
  return [...brought, ...missing];
}

/**
 * A stored map without the entries of retired built-ins that no record of the
 * live list carries: values and switches of options no build takes any longer.
 */
export function withoutRetiredIds<T extends FlagValue | boolean>(
  map: Readonly<Record<string, T>>,
  flags: FlagList,
): Readonly<Record<string, T>> {
  const carried = new Set(flags.map((def) => def.id));
  const dropped = Object.keys(map).filter((id) => RETIRED_IDS.has(id) && !carried.has(id));
  if (dropped.length === 0) return map;
  const kept: Record<string, T> = { ...map };
  for (const id of dropped) delete kept[id];
  return kept;
}

/**
 * A stored value map for the options a stored list became. A bare switch's false
 * meant "write nothing" (its "Omitted"), while a paired switch's false writes its off
 * form: where a stored bare switch is a paired one now, its false is dropped, so that
 * switched on it writes its own form again, as the bare switch did.
 */
export function withoutBareSwitchOffs(values: FlagValues, stored: FlagList, flags: FlagList): FlagValues {
  const pairedNow = new Set(flags.filter((def) => def.type === 'paired').map((def) => def.id));
  const dropped = stored.filter((def) => def.type === 'boolean' && pairedNow.has(def.id) && values[def.id] === false).map((def) => def.id);
  if (dropped.length === 0) return values;
  const kept: Record<string, FlagValue> = { ...values };
  for (const id of dropped) delete kept[id];
  return kept;
}
