import { useMemo } from 'react';
import { PAYLOAD_SIZE_LIMIT } from '../../bridge';
import type { FlagDefinition } from '../../catalogue';
import { addCustomFlag } from '../customflags';
import type { FlagListUpdates } from '../customflags';
import { STORAGE_KEYS } from '../../model/constants';
import { serialize, settingFits } from '../../model/storage';
import type { EnabledFlags, FlagList, FlagValues } from '../../model/types';
import { mergeImportedFlags } from './importFlags';

const mib = (bytes: number): string => (bytes / 2 ** 20).toFixed(1);
const storedBytes = (text: string): number => new TextEncoder().encode(text).length;
const overStoreBound = (what: string, bytes: number): string =>
  `${what} would take ${mib(bytes)} MiB, more than the ${mib(PAYLOAD_SIZE_LIMIT)} MiB the stored settings can keep.`;

/** Why an import that could not be stored was not made. */
export const importTooLarge = (count: number, bytes: number): string =>
  `Not imported: with these ${count} options ${overStoreBound('the option list', bytes)}`;

/** Why a custom option that could not be stored was not added; `what` names the setting too large. */
export const customTooLarge = (what: string, bytes: number): string => `Not added: with this option ${overStoreBound(what, bytes)}`;

/** The stored settings an added option changes, as a refusal names them. */
const SETTING_NAMES = {
  [STORAGE_KEYS.flagsMatrix]: 'the option list',
  [STORAGE_KEYS.flagValues]: 'the option values',
  [STORAGE_KEYS.enabledFlags]: 'the switched-on options',
} as const;

/**
 * Merges parsed records into the live list in one update from the latest list; values
 * and switches stay. A list that could not be stored is not made: the answer then says
 * why (nothing is shown as kept that would be gone after a restart).
 */
export function importFlags(
  model: { readonly flags: FlagList } & Pick<FlagListUpdates, 'setFlags'>,
  parsed: readonly FlagDefinition[],
): string | undefined {
  const current = model.flags;
  const merged = mergeImportedFlags(current, parsed);
  const stored = serialize.flagsMatrix(merged);
  if (!settingFits(STORAGE_KEYS.flagsMatrix, stored)) return importTooLarge(parsed.length, storedBytes(stored));
  model.setFlags((flags) => (flags === current ? merged : mergeImportedFlags(flags, parsed)));
  return undefined;
}

/** What adding an option reads of the value model of the moment. */
export interface LiveLists {
  readonly flags: FlagList;
  readonly flagValues: FlagValues;
  readonly enabledFlags: EnabledFlags;
}

/**
 * Adds a custom option (see `addCustomFlag`) when the settings it changes can all be
 * stored; otherwise changes nothing and answers why, as an import does.
 */
export function addCustomFlagIfStored(model: LiveLists & FlagListUpdates, record: FlagDefinition): string | undefined {
  const { defaultValue } = record;
  const next: [keyof typeof SETTING_NAMES, string][] = [
    [STORAGE_KEYS.flagsMatrix, serialize.flagsMatrix([record, ...model.flags])],
    [STORAGE_KEYS.enabledFlags, serialize.enabledFlags({ ...model.enabledFlags, [record.id]: true })],
  ];
  if (defaultValue !== undefined) {
    next.push([STORAGE_KEYS.flagValues, serialize.flagValues({ ...model.flagValues, [record.id]: defaultValue })]);
  }
  for (const [key, text] of next) {
    if (!settingFits(key, text)) return customTooLarge(SETTING_NAMES[key], storedBytes(text));
  }
  addCustomFlag(model, record);
  return undefined;
}

export interface FlagImports {
  /** Merges records read from `--help` into the live list (see `importFlags`); the refusal text when it cannot. */
  importFlags(parsed: readonly FlagDefinition[]): string | undefined;
  /** Puts one custom option first, switched on, with its default as its value (see `addCustomFlagIfStored`); the refusal text when it cannot. */
  addCustomFlag(record: FlagDefinition): string | undefined;
}

/**
 * The two ways the live option list grows, bound to the page's value model; `live`
 * gives the value model of the moment an option is added (the live settings).
 */
export function useFlagImports(actions: FlagListUpdates, live: LiveLists): FlagImports {
  return useMemo(() => {
    const model = {
      get flags() {
        return live.flags;
      },
      get flagValues() {
        return live.flagValues;
      },
      get enabledFlags() {
        return live.enabledFlags;
      },
      setFlags: actions.setFlags,
      updateEnabledFlags: actions.updateEnabledFlags,
      updateFlagValues: actions.updateFlagValues,
    };
    return {
      importFlags: (parsed) => importFlags(model, parsed),
      addCustomFlag: (record) => addCustomFlagIfStored(model, record),
    };
  }, [actions, live]);
}
