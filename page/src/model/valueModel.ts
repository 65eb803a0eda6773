import type { FlagValue, Preset } from '../catalogue';
import { RESET_CONFIRM_TEXT } from './constants';
import type { EnabledFlags, FlagValues } from './types';

// Every change builds a new map from the current one; no map is changed in place.

export function setFlagValue(flagValues: FlagValues, id: string, value: FlagValue): FlagValues {
  return { ...flagValues, [id]: value };
}

export function setFlagEnabled(enabledFlags: EnabledFlags, id: string, enabled: boolean): EnabledFlags {
  return { ...enabledFlags, [id]: enabled };
}

/** The value map with a preset's values: existing ids keep their place, new ones follow in the preset's order. */
export function withPresetValues(flagValues: FlagValues, preset: Preset): FlagValues {
  return { ...flagValues, ...preset.values };
}

/** The enabled map with every id of the preset switched on, in the same manner. */
export function withPresetEnabled(enabledFlags: EnabledFlags, preset: Preset): EnabledFlags {
  return { ...enabledFlags, ...preset.enabledFlags };
}

export type ConfirmQuestion = (text: string) => boolean;

function windowConfirm(text: string): boolean {
  return typeof window !== 'undefined' && typeof window.confirm === 'function' ? window.confirm(text) : false;
}

/**
 * Asks whether to switch every option off. On OK the new enabled map is empty;
 * on Cancel the answer is null and nothing is to change. Values stay either way.
 */
export function resetAllFlags(confirm: ConfirmQuestion = windowConfirm): EnabledFlags | null {
  return confirm(RESET_CONFIRM_TEXT) ? {} : null;
}
