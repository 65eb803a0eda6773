// Helpers for this folder's jsdom tests: a page value model on memory storage
// and a probe that mounts a hook next to it.
import { act } from 'react';
import { useSettings } from '../model/useSettings';
import type { Settings, SettingsDeps } from '../model/useSettings';
import { mountPoint } from './dom';

export function memoryDeps(stored: Record<string, string> = {}): SettingsDeps {
  const items = { ...stored };
  return {
    storage: { getItem: (k) => (k in items ? items[k] : null), setItem: (k, v) => void (items[k] = v) },
    secrets: { getSecret: () => new Promise<string | null>(() => undefined), setSecret: async () => undefined },
    confirm: () => true,
  };
}

export interface Mounted<T> {
  settings(): Settings;
  value(): T;
  unmount(): void;
}

export function mountWithSettings<T>(use: (settings: Settings) => T, deps: SettingsDeps = memoryDeps()): Mounted<T> {
  let settings: Settings | undefined;
  let value: T | undefined;
  function Probe() {
    settings = useSettings(deps);
    value = use(settings);
    return null;
  }
  const dom = mountPoint({ attached: false });
  dom.render(<Probe />);
  return {
    settings: () => settings!,
    value: () => value as T,
    unmount: () => dom.cleanup(),
  };
}

export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Lets pending answers reach the hooks. */
export async function settle(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
  });
}
