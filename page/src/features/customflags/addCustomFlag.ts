import type { FlagDefinition } from '../../catalogue';
import type { SettingsActions } from '../../model/useSettings';

/** The parts of the value model that adding or importing options changes. */
export type FlagListUpdates = Pick<SettingsActions, 'setFlags' | 'updateEnabledFlags' | 'updateFlagValues'>;

/**
 * Puts a custom option first in the live list, switched on, with its default
 * as its value. Three updates, each made from the latest state; the list is
 * not searched for an option with the same flag or id.
 */
export function addCustomFlag(model: FlagListUpdates, record: FlagDefinition): void {
  model.setFlags((flags) => [record, ...flags]);
  model.updateEnabledFlags((enabled) => ({ ...enabled, [record.id]: true }));
  const { defaultValue } = record;
  if (defaultValue !== undefined) model.updateFlagValues((values) => ({ ...values, [record.id]: defaultValue }));
}
