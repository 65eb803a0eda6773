import { useMemo } from 'react';
import { PAYLOAD_SIZE_LIMIT } from '../../bridge';
import type { FlagDefinition } from '../../catalogue';
import { addCustomFlag } from '../customflags';
import type { FlagListUpdates } from '../customflags';
import { STORAGE_KEYS } from '../../model/constants';
import { serialize, settingFits } from '../../model/storage';
import type { FlagList } from '../../model/types';
import { mergeImportedFlags } from './importFlags';

const mib = (bytes: number): string => (bytes / 2 ** 20).toFixed(1);

/** Why an import that could not be stored was not made. */
export const importTooLarge = (count: number, bytes: number): string =>
  `Not imported: with these ${count} options the option list would take ${mib(bytes)} MiB, more than the ` +
  `${mib(PAYLOAD_SIZE_LIMIT)} MiB the stored settings can keep.`;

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
  if (!settingFits(STORAGE_KEYS.flagsMatrix, stored)) return importTooLarge(parsed.length, new TextEncoder().encode(stored).length);
  model.setFlags((flags) => (flags === current ? merged : mergeImportedFlags(flags, parsed)));
  return undefined;
}

export interface FlagImports {
  /** Merges records read from `--help` into the live list (see `importFlags`); the refusal text when it cannot. */
  importFlags(parsed: readonly FlagDefinition[]): string | undefined;
  /** Puts one custom option first, switched on, with its `defaultValue` stored as its value. */
  addCustomFlag(record: FlagDefinition): void;
}

/**
 * The two ways the live option list grows, bound to the page's value model; `live`
 * gives the option list of the moment an import is made (the live settings).
 */
export function useFlagImports(actions: FlagListUpdates, live: { readonly flags: FlagList }): FlagImports {
  return useMemo(() => {
    const model = {
      get flags() {
        return live.flags;
      },
      setFlags: actions.setFlags,
    };
    return {
      importFlags: (parsed) => importFlags(model, parsed),
      addCustomFlag: (record) => addCustomFlag(actions, record),
    };
  }, [actions, live]);
}
