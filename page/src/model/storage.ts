import { settingsFitOneCall } from '../bridge';
import { DEFAULT_FLAGS, PRESETS } from '../catalogue';
import type { FlagValue } from '../catalogue';
import { DEFAULT_THEME_ID, SECRET_FLAG_IDS, STORAGE_KEYS } from './constants';
import { readFlagList } from './flagListShape';
import { withCurrentCatalogue, withoutBareSwitchOffs, withoutRetiredIds } from './storedCatalogue';
import type { EnabledFlags, FlagList, FlagValues } from './types';

/** The part of the Storage interface the settings use. */
export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface LoadedSettings {
  binaryPath: string;
  flags: FlagList;
  flagValues: FlagValues;
  enabledFlags: EnabledFlags;
  showCommandBar: boolean;
  customFolders: readonly string[];
  currentTheme: string;
}

function readText(storage: StorageLike, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch (error) {
    console.warn(`Could not read the stored setting ${key}:`, error);
    return null;
  }
}

/** The stored JSON under key; undefined when the key is absent or its text is not JSON. */
function readJson(storage: StorageLike, key: string): unknown {
  const text = readText(storage, key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    console.warn(`The stored setting ${key} is not valid JSON; its default is used.`);
    return undefined;
  }
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isFlagValue(value: unknown): value is FlagValue {
  return typeof value === 'string' || typeof value === 'boolean' || (typeof value === 'number' && Number.isFinite(value));
}

function wrongShape(key: string): void {
  console.warn(`The stored setting ${key} has an unexpected form; its default is used.`);
}

/**
 * A stored map: null (and a warning) when it is absent or not a JSON object.
 * Entries that read cannot turn into a usable value are left out with a warning.
 */
function readMap<T>(value: unknown, key: string, read: (v: unknown) => T | undefined): Record<string, T> | null {
  if (value === undefined) return null;
  if (!isPlainObject(value)) {
    wrongShape(key);
    return null;
  }
  const out: Record<string, T> = {};
  const dropped: string[] = [];
  for (const [id, entry] of Object.entries(value)) {
    const entryValue = id === '__proto__' ? undefined : read(entry);
    if (entryValue === undefined) dropped.push(id);
    else out[id] = entryValue;
  }
  if (dropped.length > 0) console.warn(`The stored setting ${key} had unusable entries, left out: ${dropped.join(', ')}`);
  return out;
}

/** A stored value; null (what a number that is not finite is stored as) reads as the empty text. */
function readFlagValue(v: unknown): FlagValue | undefined {
  if (v === null) return '';
  return isFlagValue(v) ? v : undefined;
}

/**
 * A stored list of folders: empty (and a warning) when it is absent or not a
 * JSON list; entries that are not texts are left out with a warning, the others kept.
 */
function readFolderList(value: unknown, key: string): readonly string[] {
  if (value === undefined) return [];
  if (!Array.isArray(value)) {
    wrongShape(key);
    return [];
  }
  const kept = value.filter((entry): entry is string => typeof entry === 'string');
  if (kept.length < value.length) {
    console.warn(`The stored setting ${key} had ${value.length - kept.length} unusable entries, left out.`);
  }
  return kept;
}

const readBoolean = (v: unknown): boolean | undefined => (typeof v === 'boolean' ? v : undefined);

/** Reads every setting, falling back to each key's default when it is absent or unreadable. */
export function loadSettings(storage: StorageLike): LoadedSettings {
  const first = PRESETS[0];

  const storedMatrix = readJson(storage, STORAGE_KEYS.flagsMatrix);
  const storedList = storedMatrix === undefined ? null : readFlagList(storedMatrix);
  if (storedMatrix !== undefined && storedList === null) wrongShape(STORAGE_KEYS.flagsMatrix);
  const flags: FlagList = storedList ? withCurrentCatalogue(storedList) : [...DEFAULT_FLAGS];

  const storedValues = readMap(readJson(storage, STORAGE_KEYS.flagValues), STORAGE_KEYS.flagValues, readFlagValue);
  const values = withoutRetiredIds(storedValues ?? first.values, flags);
  const flagValues: Record<string, FlagValue> = { ...(storedList ? withoutBareSwitchOffs(values, storedList, flags) : values) };
  if (flagValues.flash_attn === undefined || flagValues.flash_attn === true) flagValues.flash_attn = 'on';

  const storedEnabled = readMap(readJson(storage, STORAGE_KEYS.enabledFlags), STORAGE_KEYS.enabledFlags, readBoolean);
  const enabledFlags: EnabledFlags = { ...withoutRetiredIds(storedEnabled ?? first.enabledFlags, flags) };

  const storedShow = readJson(storage, STORAGE_KEYS.showCommandBar);
  if (storedShow !== undefined && typeof storedShow !== 'boolean') wrongShape(STORAGE_KEYS.showCommandBar);
  const showCommandBar = typeof storedShow === 'boolean' ? storedShow : true;

  const storedFolders = readJson(storage, STORAGE_KEYS.customFolders);
  const customFolders = readFolderList(storedFolders, STORAGE_KEYS.customFolders);

  const theme = readText(storage, STORAGE_KEYS.theme);

  return {
    binaryPath: readText(storage, STORAGE_KEYS.binaryPath) ?? '',
    flags,
    flagValues,
    enabledFlags,
    showCommandBar,
    customFolders,
    currentTheme: theme === null || theme === '' ? DEFAULT_THEME_ID : theme,
  };
}

/** The value map without the secret options, as a copy in the map's order. */
export function withoutSecrets(flagValues: FlagValues): FlagValues {
  const copy: Record<string, FlagValue> = { ...flagValues };
  for (const id of SECRET_FLAG_IDS) delete copy[id];
  return copy;
}

/** The text each setting is stored as. */
export const serialize = {
  binaryPath: (v: string): string => v,
  flagValues: (v: FlagValues): string => JSON.stringify(withoutSecrets(v)),
  enabledFlags: (v: EnabledFlags): string => JSON.stringify(v),
  showCommandBar: (v: boolean): string => JSON.stringify(v),
  customFolders: (v: readonly string[]): string => JSON.stringify(v),
  flagsMatrix: (v: FlagList): string => JSON.stringify(v),
  theme: (v: string): string => v,
};

/**
 * The running count of settings writes, stored beside them. It tells at start which
 * of the two copies is newer: the host writes each change to disk at once, the web
 * view's local storage seconds later, so after a crash the host's copy holds changes
 * that local storage lost; a copy written by an older program (or by hand) is newer
 * when the host's count is not ahead.
 */
export const SETTINGS_STAMP_KEY = 'orvane_settings_stamp';

/** Where the host keeps the page's settings as well (the bridge, in the page). */
export interface SettingsHost {
  /** The settings it kept, as handed over at the page's start; null when it keeps none. */
  stored(): Readonly<Record<string, string>> | null;
  /** Takes changed settings and writes them to disk. */
  keep(entries: Readonly<Record<string, string>>): Promise<void>;
}

function readStamp(text: string | null | undefined): number {
  const stamp = text === null || text === undefined ? Number.NaN : Number(text);
  return Number.isSafeInteger(stamp) && stamp >= 0 ? stamp : 0;
}

/**
 * The page's settings in its local storage and with the host. Each write goes to both,
 * with the next stamp; at start the settings are read from the copy with the higher
 * stamp (local storage when they are even), a setting the host lacks from local storage.
 */
export function keptStorage(local: StorageLike, host: SettingsHost): StorageLike {
  let hostCopy: Readonly<Record<string, string>> | null = null;
  try {
    hostCopy = host.stored();
  } catch (error) {
    console.warn('The settings the host kept could not be read; local storage is used.', error);
  }
  let localStamp = 0;
  try {
    localStamp = readStamp(local.getItem(SETTINGS_STAMP_KEY));
  } catch {
    // An unreadable local storage counts as the older copy.
  }
  const hostStamp = readStamp(hostCopy?.[SETTINGS_STAMP_KEY]);
  const fromHost = hostCopy !== null && hostStamp > localStamp ? hostCopy : null;
  let stamp = Math.max(localStamp, hostStamp);
  return {
    getItem(key) {
      if (fromHost !== null && Object.prototype.hasOwnProperty.call(fromHost, key)) return fromHost[key] ?? null;
      return local.getItem(key);
    },
    setItem(key, value) {
      stamp += 1;
      const entries = { [key]: value, [SETTINGS_STAMP_KEY]: String(stamp) };
      host.keep(entries).catch((error: unknown) => console.error(`The host could not keep the setting ${key}:`, error));
      local.setItem(key, value);
      local.setItem(SETTINGS_STAMP_KEY, String(stamp));
    },
  };
}

/**
 * True when `text` can be stored as the setting `key`: the host takes it in one call
 * (the same bound holds without a host, far within what local storage takes).
 */
export function settingFits(key: string, text: string): boolean {
  return settingsFitOneCall({ [key]: text, [SETTINGS_STAMP_KEY]: String(Number.MAX_SAFE_INTEGER) });
}

/** Writes one setting; a failing store (full or switched off) is reported on the console, never thrown. */
export function writeSetting(storage: StorageLike, key: string, text: string): void {
  try {
    storage.setItem(key, text);
  } catch (error) {
    console.error(`Could not store the setting ${key}:`, error);
  }
}
