import { useEffect, useMemo, useRef, useState } from 'react';
import type { SetStateAction } from 'react';
import { apiBridge, hostStoredSettings } from '../bridge';
import type { FlagValue, Preset } from '../catalogue';
import { clientValues } from './clientValues';
import type { ClientValues } from './clientValues';
import { SECRET_FLAG_IDS, STORAGE_KEYS } from './constants';
import type { SecretFlagId } from './constants';
import { keptStorage, loadSettings, serialize, writeSetting } from './storage';
import type { StorageLike } from './storage';
import type { EnabledFlags, FlagList, FlagValues, ValueModel } from './types';
import * as values from './valueModel';

export interface SecretStore {
  getSecret(id: SecretFlagId): Promise<string | null>;
  setSecret(id: SecretFlagId, value: string): Promise<void>;
}

export interface SettingsDeps {
  storage: StorageLike;
  secrets: SecretStore;
  confirm: values.ConfirmQuestion;
}

/** Keeps values in memory when the page's local storage cannot be reached. */
function memoryStorage(): StorageLike {
  const items = new Map<string, string>();
  return {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
  };
}

function pageStorage(): StorageLike {
  try {
    if (typeof window !== 'undefined' && window.localStorage) return window.localStorage;
  } catch (error) {
    console.warn('Local storage is not available; settings last until the page is closed.', error);
  }
  return memoryStorage();
}

export function defaultSettingsDeps(): SettingsDeps {
  return {
    storage: keptStorage(pageStorage(), { stored: hostStoredSettings, keep: (entries) => apiBridge.keepSettings(entries) }),
    secrets: apiBridge,
    confirm: (text) => window.confirm(text),
  };
}

/** The changes the settings take: one object, the same for the page's life. */
export interface SettingsActions {
  setBinaryPath(value: SetStateAction<string>): void;
  setFlags(value: SetStateAction<FlagList>): void;
  setFlagValue(id: string, value: FlagValue): void;
  setFlagEnabled(id: string, enabled: boolean): void;
  updateFlagValues(change: (current: FlagValues) => FlagValues): void;
  updateEnabledFlags(change: (current: EnabledFlags) => EnabledFlags): void;
  /** Merges a preset: its values and switches win, options it does not name stay as they are. */
  applyPreset(preset: Preset): void;
  /** Asks, then switches every option off; the values stay. */
  resetAllFlags(): void;
  setShowCommandBar(value: SetStateAction<boolean>): void;
  toggleCommandBar(): void;
  setCustomFolders(value: SetStateAction<readonly string[]>): void;
  setCurrentTheme(value: SetStateAction<string>): void;
}

export interface Settings extends ValueModel, ClientValues {
  showCommandBar: boolean;
  customFolders: readonly string[];
  currentTheme: string;
  actions: SettingsActions;
}

/** Writes one stored key after the first display and after each change of its value. */
function usePersisted<T>(storage: StorageLike, key: string, value: T, toText: (v: T) => string): void {
  useEffect(() => {
    writeSetting(storage, key, toText(value));
  }, [storage, key, value, toText]);
}

function secretText(value: FlagValue | undefined): string {
  return value === undefined ? '' : String(value);
}

/**
 * The page's value model and stored settings. Everything is loaded before the
 * first display; every change goes through a functional update, so changes
 * that arrive with asynchronous answers never undo one another.
 */
export function useSettings(deps?: SettingsDeps): Settings {
  const [{ storage, secrets, confirm }] = useState(() => deps ?? defaultSettingsDeps());
  const [initial] = useState(() => loadSettings(storage));

  const [binaryPath, setBinaryPath] = useState(initial.binaryPath);
  const [flags, setFlags] = useState<FlagList>(initial.flags);
  const [flagValues, setFlagValues] = useState<FlagValues>(initial.flagValues);
  const [enabledFlags, setEnabledFlags] = useState<EnabledFlags>(initial.enabledFlags);
  const [showCommandBar, setShowCommandBar] = useState(initial.showCommandBar);
  const [customFolders, setCustomFolders] = useState<readonly string[]>(initial.customFolders);
  const [currentTheme, setCurrentTheme] = useState(initial.currentTheme);

  usePersisted(storage, STORAGE_KEYS.binaryPath, binaryPath, serialize.binaryPath);
  usePersisted(storage, STORAGE_KEYS.flagValues, flagValues, serialize.flagValues);
  usePersisted(storage, STORAGE_KEYS.enabledFlags, enabledFlags, serialize.enabledFlags);
  usePersisted(storage, STORAGE_KEYS.showCommandBar, showCommandBar, serialize.showCommandBar);
  usePersisted(storage, STORAGE_KEYS.customFolders, customFolders, serialize.customFolders);
  usePersisted(storage, STORAGE_KEYS.flagsMatrix, flags, serialize.flagsMatrix);
  usePersisted(storage, STORAGE_KEYS.theme, currentTheme, serialize.theme);

  // The secret values: the host's first answer per id, kept in state so that it is
  // seen together with the flag value it updates, and what the host is known to hold
  // since (the last value handed to it).
  const [hostAnswers, setHostAnswers] = useState<Partial<Record<SecretFlagId, string>>>({});
  const hostHolds = useRef<Partial<Record<SecretFlagId, string>>>({});

  useEffect(() => {
    let live = true;
    for (const id of SECRET_FLAG_IDS) {
      const loaded = initial.flagValues[id];
      secrets
        .getSecret(id)
        .catch((error: unknown) => {
          console.warn(`Could not read the stored ${id} from the secret store:`, error);
          return null;
        })
        .then((value) => {
          if (!live) return;
          // The host's value wins over the stored map, unless the user has already typed another.
          if (value) setFlagValues((prev) => (prev[id] === loaded ? { ...prev, [id]: value } : prev));
          setHostAnswers((prev) => ({ ...prev, [id]: value ?? '' }));
        });
    }
    return () => {
      live = false;
    };
  }, [secrets, initial]);

  useEffect(() => {
    for (const id of SECRET_FLAG_IDS) {
      // Nothing is written before the host has answered: its answer could be lost.
      const answer = hostAnswers[id];
      if (answer === undefined) continue;
      const held = hostHolds.current[id] ?? answer;
      const current = secretText(flagValues[id]);
      hostHolds.current[id] = current;
      if (current === held) continue;
      secrets.setSecret(id, current).catch((error: unknown) => {
        console.error(`Could not keep ${id} in the secret store:`, error);
      });
    }
  }, [flagValues, hostAnswers, secrets]);

  // Every change is a functional update, so it applies to the latest state. The
  // setters of useState keep their identity, and so does `confirm`: the object is
  // made once.
  const actions = useMemo<SettingsActions>(
    () => ({
      setBinaryPath,
      setFlags,
      setFlagValue: (id, value) => setFlagValues((prev) => values.setFlagValue(prev, id, value)),
      setFlagEnabled: (id, enabled) => setEnabledFlags((prev) => values.setFlagEnabled(prev, id, enabled)),
      updateFlagValues: setFlagValues,
      updateEnabledFlags: setEnabledFlags,
      applyPreset: (preset) => {
        setFlagValues((prev) => values.withPresetValues(prev, preset));
        setEnabledFlags((prev) => values.withPresetEnabled(prev, preset));
      },
      resetAllFlags: () => {
        const next = values.resetAllFlags(confirm);
        if (next !== null) setEnabledFlags(next);
      },
      setShowCommandBar,
      toggleCommandBar: () => setShowCommandBar((shown) => !shown),
      setCustomFolders,
      setCurrentTheme,
    }),
    [confirm],
  );

  const client = useMemo(() => clientValues(flagValues), [flagValues]);

  return { binaryPath, flags, flagValues, enabledFlags, showCommandBar, customFolders, currentTheme, ...client, actions };
}
