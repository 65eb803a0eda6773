import { useEffect, useRef, useState } from 'react';
import { apiBridge } from '../../bridge';
import type { SystemInfo } from '../../bridge';
import type { Settings } from '../../model/useSettings';
import { SYSTEM_INFO_POLL_MS } from './constants';
import { gpuTunedEnabled, gpuTunedValues, namesRealGpu } from './gpuTuning';

/**
 * The machine's memory, processor and GPU figures: asked once at mount and then
 * every SYSTEM_INFO_POLL_MS, each call sent without waiting for the one before.
 * Every answer replaces the figures as it arrives (the last to arrive wins); a
 * failed call keeps the last figures. The answer to the first call, when it
 * names a real GPU, tunes n_gpu_layers and flash_attn once.
 */
export function useSystemInfo(settings: Settings): SystemInfo | null {
  const [systemInfo, setSystemInfo] = useState<SystemInfo | null>(null);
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
          setSystemInfo(info);
          if (first && namesRealGpu(info)) {
            latest.current.updateFlagValues(gpuTunedValues);
            latest.current.updateEnabledFlags(gpuTunedEnabled);
          }
        },
        () => undefined,
      );
    };
    if (!firstAsked.current) {
      firstAsked.current = true;
      ask(true);
    }
    const timer = setInterval(() => ask(false), SYSTEM_INFO_POLL_MS);
    return () => {
      mounted.current = false;
      clearInterval(timer);
    };
  }, []);

  return systemInfo;
}
