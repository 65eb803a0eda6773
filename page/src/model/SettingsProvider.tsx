import { createContext, useContext, useMemo, useRef } from 'react';
import type { ReactNode } from 'react';
import type { ClientValues } from './clientValues';
import type { EnabledFlags, FlagList, FlagValues } from './types';
import { useSettings } from './useSettings';
import type { Settings, SettingsActions, SettingsDeps } from './useSettings';

/** The option list and what is derived from it: what the command line is built from. */
export interface OptionSettings extends ClientValues {
  binaryPath: string;
  flags: FlagList;
  flagValues: FlagValues;
  enabledFlags: EnabledFlags;
}

// One context per group of values, so that a part of the page is drawn again
// only when what it reads has changed: a new theme does not touch the option
// grid, a new option value does not touch the theme.
const OptionsContext = createContext<OptionSettings | null>(null);
const CommandBarShownContext = createContext<boolean | null>(null);
const ThemeContext = createContext<string | null>(null);
const CustomFoldersContext = createContext<readonly string[] | null>(null);
const ActionsContext = createContext<SettingsActions | null>(null);
const LiveContext = createContext<Settings | null>(null);

function need<T>(value: T | null, name: string): T {
  if (value === null) throw new Error(`${name} is used outside the settings provider.`);
  return value;
}

/**
 * A settings object that never changes identity and whose every member reads
 * the values of the moment it is read. For actions that run later (a start, a
 * scan's answer) and must see the values as they are then, not as they were
 * drawn.
 */
function liveView(latest: { readonly current: Settings }): Settings {
  const view = {} as Settings;
  for (const key of Object.keys(latest.current) as (keyof Settings)[]) {
    Object.defineProperty(view, key, { enumerable: true, get: () => latest.current[key] });
  }
  return Object.freeze(view);
}

export interface SettingsProviderProps {
  /** Storage, secret store and confirmation; the page's own when absent. Read once. */
  deps?: SettingsDeps;
  children: ReactNode;
}

/** Holds the page's settings and hands each part of the page the values it reads, and the one actions object. */
export function SettingsProvider({ deps, children }: SettingsProviderProps) {
  const settings = useSettings(deps);
  const latest = useRef(settings);
  latest.current = settings;
  const live = useRef<Settings | null>(null);
  live.current ??= liveView(latest);

  const { binaryPath, flags, flagValues, enabledFlags, serverHost, serverPort, apiKey, activeModelPath, activeModelName } = settings;
  const options = useMemo<OptionSettings>(
    () => ({ binaryPath, flags, flagValues, enabledFlags, serverHost, serverPort, apiKey, activeModelPath, activeModelName }),
    [binaryPath, flags, flagValues, enabledFlags, serverHost, serverPort, apiKey, activeModelPath, activeModelName],
  );

  return (
    <LiveContext.Provider value={live.current}>
      <ActionsContext.Provider value={settings.actions}>
        <OptionsContext.Provider value={options}>
          <CommandBarShownContext.Provider value={settings.showCommandBar}>
            <ThemeContext.Provider value={settings.currentTheme}>
              <CustomFoldersContext.Provider value={settings.customFolders}>{children}</CustomFoldersContext.Provider>
            </ThemeContext.Provider>
          </CommandBarShownContext.Provider>
        </OptionsContext.Provider>
      </ActionsContext.Provider>
    </LiveContext.Provider>
  );
}

export const useOptionSettings = (): OptionSettings => need(useContext(OptionsContext), 'useOptionSettings');
export const useShowCommandBar = (): boolean => need(useContext(CommandBarShownContext), 'useShowCommandBar');
export const useCurrentTheme = (): string => need(useContext(ThemeContext), 'useCurrentTheme');
export const useCustomFolders = (): readonly string[] => need(useContext(CustomFoldersContext), 'useCustomFolders');
export const useSettingsActions = (): SettingsActions => need(useContext(ActionsContext), 'useSettingsActions');
/** The settings as they are when a member is read; the object itself never changes, so it draws nothing again. */
export const useLiveSettings = (): Settings => need(useContext(LiveContext), 'useLiveSettings');
