// The page's settings as the desktop host keeps them. The host hands them over once,
// before the page's scripts run, as a frozen `orvaneStoredSettings` object on the
// window (setting name to text); the page hands each changed setting back through
// apiBridge.keepSettings, and the host writes it to disk at once.
import { payloadFits } from './payloadLimit';

/** The operation that keeps settings, and its payload. */
export const KEEP_SETTINGS = 'plugin:orvane|settings_keep';
export const keepSettingsPayload = (entries: Readonly<Record<string, string>>): object => ({ entries });

function isTextMap(value: unknown): value is Readonly<Record<string, string>> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) && Object.values(value).every((v) => typeof v === 'string');
}

/** The settings the desktop host kept; null when it keeps none (or the page runs without it). */
export function hostStoredSettings(): Readonly<Record<string, string>> | null {
  const stored = (globalThis as { orvaneStoredSettings?: unknown }).orvaneStoredSettings;
  return isTextMap(stored) ? stored : null;
}

/** True when the host can take `entries` in one call. */
export function settingsFitOneCall(entries: Readonly<Record<string, string>>): boolean {
  return payloadFits(keepSettingsPayload(entries));
}
