import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { apiBridge } from '../../bridge';
import type { SystemInfo, SystemInfoSource } from '../../bridge';
import { createPageStore } from '../../lib/pageStore';
import type { Settings } from '../../model/useSettings';
import { SYSTEM_INFO_POLL_MS } from './constants';
import { gpuTunedEnabled, gpuTunedValues, namesRealGpu } from './gpuTuning';

/** The last system answer, held outside React so that only the views showing it draw again. */
export interface SystemInfoStore extends SystemInfoSource {
  /** Takes an answer; one equal to the figures held changes nothing and tells no one. */
  set(next: SystemInfo): void;
}

/** Whether two answers show the same figures (the host always gives its members in one order). */
function sameFigures(a: SystemInfo | null, b: SystemInfo): boolean {
  return a !== null && JSON.stringify(a) === JSON.stringify(b);
}

export function createSystemInfoStore(): SystemInfoStore {
  const store = createPageStore<SystemInfo | null>(null);
  return {
    subscribe: store.subscribe,
    getSnapshot: store.get,
    set(next) {
      if (!sameFigures(store.get(), next)) store.set(next);
    },
  };
}

/** The figures of `source`, drawing the calling view again only when they change. */
export function useSystemInfoValue(source: SystemInfoSource): SystemInfo | null {
  return useSyncExternalStore(source.subscribe, source.getSnapshot);
}

/**
 * The machine's memory, processor and GPU figures: asked once at mount and then
 * every SYSTEM_INFO_POLL_MS, each call sent without waiting for the one before.
 * Every answer replaces the figures as it arrives (the last to arrive wins); a
 * failed call keeps the last figures. The answer to the first call, when it
 * names a real GPU, tunes n_gpu_layers and flash_attn once.
 *
 * The figures live in a store rather than in the caller's state: a poll whose
 * answer is unchanged draws nothing, and a changed one draws only the views that
 * read the store (useSystemInfoValue). While the page is hidden (the window
 * minimised or closed to the tray) no one sees the figures, so the poll rests;
 * it asks at once when the page is shown again and goes on from there.
 */
export function useSystemInfo(settings: Settings): SystemInfoStore {
  const [store] = useState(createSystemInfoStore);
  const latest = useRef(settings);
  latest.current = settings;
  const mounted = useRef(false);
  const firstAsked = useRef(false);

  useEffect(() => {
    mounted.current = true;
    const ask = (first: boolean) => {
      let call: Promise<SystemInfo>;
      try {
        call = apiBridge.getSystemInfo();
      } catch {
        return;
      }
      call.then(
        (info) => {
          if (!mounted.current || info === null || typeof info !== 'object') return;
          store.set(info);
          if (first && namesRealGpu(info)) {
            latest.current.actions.updateFlagValues(gpuTunedValues);
            latest.current.actions.updateEnabledFlags(gpuTunedEnabled);
          }
        },
        () => undefined,
      );
    };
    if (!firstAsked.current) {
      firstAsked.current = true;
      ask(true);
    }
    const hidden = () => typeof document !== 'undefined' && document.visibilityState === 'hidden';
    let timer: ReturnType<typeof setInterval> | null = null;
    const startPolling = () => {
      if (timer === null) timer = setInterval(() => ask(false), SYSTEM_INFO_POLL_MS);
    };
    const stopPolling = () => {
      if (timer !== null) clearInterval(timer);
      timer = null;
    };
    const onVisibility = () => {
      if (hidden()) {
        stopPolling();
      } else if (timer === null) {
        ask(false);
        startPolling();
      }
    };
    if (!hidden()) startPolling();
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      mounted.current = false;
      stopPolling();
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [store]);

  return store;
}
