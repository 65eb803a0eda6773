import { useMemo } from 'react';
import type { FlagDefinition } from '../../catalogue';
import { addCustomFlag } from '../customflags';
import type { FlagListUpdates } from '../customflags';
import { mergeImportedFlags } from './importFlags';

/** Merges parsed records into the live list in one update from the latest list; values and switches stay. */
export function importFlags(model: Pick<FlagListUpdates, 'setFlags'>, parsed: readonly FlagDefinition[]): void {
  model.setFlags((flags) => mergeImportedFlags(flags, parsed));
}

export interface FlagImports {
  /** Merges records read from `--help` into the live list (see `mergeImportedFlags`). */
  importFlags(parsed: readonly FlagDefinition[]): void;
  /** Puts one custom option first, switched on, with its `defaultValue` stored as its value. */
  addCustomFlag(record: FlagDefinition): void;
}

/** The two ways the live option list grows, bound to the page's value model. */
export function useFlagImports(settings: FlagListUpdates): FlagImports {
  const { setFlags, updateEnabledFlags, updateFlagValues } = settings;
  return useMemo(() => {
    const model = { setFlags, updateEnabledFlags, updateFlagValues };
    return {
      importFlags: (parsed) => importFlags(model, parsed),
      addCustomFlag: (record) => addCustomFlag(model, record),
    };
  }, [setFlags, updateEnabledFlags, updateFlagValues]);
}
