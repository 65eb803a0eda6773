import type { FlagDefinition, FlagValue } from '../../catalogue';
import type { EnabledFlags, FlagList, FlagValues } from '../../model/types';
import { isBlankText } from '../../lib/text';
import { valueForKind } from '../../model/kindValues';

/** The category selection that shows every option. */
export const ALL_CATEGORIES = 'all';

/** How long the flag chip shows its copied mark. */
export const FLAG_COPY_FEEDBACK_MS = 1500;

/**
 * The options to show, in list order: those of the chosen category (or all),
 * whose name, flag, short flag, opposite form or description holds the search
 * text as typed, in any case. A search text of blanks only filters nothing.
 */
export function filterFlags(flags: FlagList, activeCategory: string, searchQuery: string): FlagDefinition[] {
  const query = searchQuery.toLowerCase();
  const searching = !isBlankText(searchQuery);
  return flags.filter((flag) => {
    if (activeCategory !== ALL_CATEGORIES && flag.category !== activeCategory) return false;
    if (!searching) return true;
    return (
      flag.name.toLowerCase().includes(query) ||
      flag.flag.toLowerCase().includes(query) ||
      (flag.short !== undefined && flag.short.toLowerCase().includes(query)) ||
      (flag.offFlag !== undefined && flag.offFlag.toLowerCase().includes(query)) ||
      flag.description.toLowerCase().includes(query)
    );
  });
}

/** Every id switched on, whether or not an option of the list carries it. */
export function activeCount(enabledFlags: EnabledFlags): number {
  let count = 0;
  for (const on of Object.values(enabledFlags)) if (on === true) count++;
  return count;
}

export interface CategoryCount {
  enabled: number;
  total: number;
}

/** Per category: the options switched on and all options of the list. */
export function categoryCounts(flags: FlagList, enabledFlags: EnabledFlags): Map<string, CategoryCount> {
  const counts = new Map<string, CategoryCount>();
  for (const flag of flags) {
    const count = counts.get(flag.category) ?? { enabled: 0, total: 0 };
    count.total++;
    if (enabledFlags[flag.id] === true) count.enabled++;
    counts.set(flag.category, count);
  }
  return counts;
}

export function isOn(enabledFlags: EnabledFlags, id: string): boolean {
  return enabledFlags[id] === true;
}

/**
 * The stored entry when one exists (also an empty text, 0 or false), else the
 * default, read as the option's kind (a switch's stored true shows as the "1" of
 * a 0/1 choice); the empty text when that gives nothing.
 */
export function shownValue(flag: FlagDefinition, value: FlagValue | undefined): FlagValue {
  return valueForKind(flag, value !== undefined ? value : flag.defaultValue) ?? '';
}

/** What a text field shows: nothing for an empty text, 0 or false. */
export function textFieldValue(shown: FlagValue): string {
  return shown === '' || shown === 0 || shown === false ? '' : String(shown);
}

/**
 * The default as the card's footer writes it: "true"/"false", numbers in their
 * shortest form; for a paired switch the form it writes.
 */
export function formatDefault(flag: FlagDefinition): string {
  const value = flag.defaultValue;
  if (value === undefined) return '';
  if (flag.type === 'paired' && typeof value === 'boolean') return (value ? flag.flag : flag.offFlag) ?? String(value);
  return String(value);
}

/** The entry of `flagValues` for an id, absent when there is none. */
export function entryOf(flagValues: FlagValues, id: string): FlagValue | undefined {
  return Object.prototype.hasOwnProperty.call(flagValues, id) ? flagValues[id] : undefined;
}

/** React keys for the cards: the option's id, with a suffix for later records that repeat an id. */
export function cardKeys(flags: readonly FlagDefinition[]): string[] {
  const seen = new Map<string, number>();
  return flags.map((flag) => {
    const n = seen.get(flag.id) ?? 0;
    seen.set(flag.id, n + 1);
    return n === 0 ? flag.id : `${flag.id}\u0000${n}`;
  });
}

/** The text the flag chip copies. */
export function flagSyntax(flag: FlagDefinition): string {
  return flag.short !== undefined ? `${flag.short} ${flag.flag}` : flag.flag;
}

/** The step of the number field and slider: the record's, or 1 when it has none or 0. */
export function numberStep(flag: FlagDefinition): number {
  return flag.step ? flag.step : 1;
}

/** A number field's text as a value: the empty text when empty or unreadable, else the number. */
export function readNumberField(text: string): FlagValue {
  if (isBlankText(text)) return '';
  const n = Number(text);
  return Number.isFinite(n) ? n : '';
}
