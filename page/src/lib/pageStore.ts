import { useCallback, useSyncExternalStore } from 'react';
import type { SetStateAction } from 'react';

/**
 * A value that lives as long as the page, not as long as the component that
 * shows it: a dialog keeps its tab, filter or copy mark while it is closed or
 * unmounted, and timers can change it after the dialog has gone.
 */
export interface PageStore<T> {
  get(): T;
  set(value: SetStateAction<T>): void;
  subscribe(listener: () => void): () => void;
}

export function createPageStore<T>(initial: T): PageStore<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    set(next) {
      const resolved = typeof next === 'function' ? (next as (prev: T) => T)(value) : next;
      if (Object.is(resolved, value)) return;
      value = resolved;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** Reads a page store and re-renders on its changes. */
export function usePageStore<T>(store: PageStore<T>): [T, (value: SetStateAction<T>) => void] {
  const value = useSyncExternalStore(store.subscribe, store.get, store.get);
  const set = useCallback((next: SetStateAction<T>) => store.set(next), [store]);
  return [value, set];
}
