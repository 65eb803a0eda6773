// apiBridge: the page's one way to its host. The mode is chosen anew at every
// call: the desktop shell when its channel transport is on the window, else
// another host's window.orvaneAPI object, else fixed answers with no host.

import { rewriteFilters } from './filters';
import { narrowAnswer, narrowLog, narrowScanWait, narrowStatus } from './narrow';
import { noHost } from './noHost';
import { KEEP_SETTINGS, keepSettingsPayload } from './storedSettings';
import { desktopTransport, invokeHost, listenHost } from './transport';
import type {
  HelpResult,
  HostApi,
  HostObject,
  LogEvent,
  OpenFileOptions,
  SaveRequest,
  ScanResult,
  ScanWaitEvent,
  SecretId,
  StartParams,
  StartResult,
  StatusEvent,
  StopResult,
  SystemInfo,
  Unsubscribe,
} from './types';

export const LOG_EVENT = 'orvane:log';
export const STATUS_EVENT = 'orvane:status';
export const SCAN_EVENT = 'orvane:scan';

/** True when the page runs inside the desktop shell. */
export function hasDesktopHost(): boolean {
  return desktopTransport() !== undefined;
}

function hostObject(): HostObject | undefined {
  const candidate = (globalThis as { orvaneAPI?: unknown }).orvaneAPI;
  return typeof candidate === 'object' && candidate !== null ? (candidate as HostObject) : undefined;
}

type Answer<K extends keyof HostApi> = Awaited<ReturnType<HostApi[K]>>;

/**
 * Routes one call. The host object's method gets the arguments exactly as they
 * came; a missing method or a null/absent answer gives the no-host answer, and
 * whatever the method raises reaches the caller unchanged.
 */
async function route<K extends keyof HostApi>(
  name: K,
  args: Parameters<HostApi[K]>,
  desktop: () => Promise<Answer<K>>,
): Promise<Answer<K>> {
  const fallback = noHost[name] as () => Answer<K>;
  if (hasDesktopHost()) return desktop();
  const api = hostObject();
  if (!api) return fallback();
  const method = api[name] as ((...a: unknown[]) => unknown) | undefined;
  if (typeof method !== 'function') return fallback();
  const answer = await method.apply(api, args);
  return answer === null || answer === undefined ? fallback() : (answer as Answer<K>);
}

async function subscribe(
  name: 'onLog' | 'onStatus' | 'onScanWait',
  args: [callback: (event: never) => void],
  event: string,
  narrow: (payload: unknown) => unknown,
): Promise<Unsubscribe> {
  const callback = args[0] as (event: unknown) => void;
  const unsubscribe: unknown = await route(name, args as Parameters<HostApi['onLog']>, async () =>
    listenHost(event, (payload) => callback(narrow(payload))),
  );
  return typeof unsubscribe === 'function' ? (unsubscribe as Unsubscribe) : noHost[name]();
}

function textOrNull(answer: unknown): string | null {
  return typeof answer === 'string' ? answer : null;
}

export const apiBridge: HostApi = {
  openFile(...args: [options?: OpenFileOptions]): Promise<string | null> {
    return route('openFile', args, async () => {
      const filters = args[0]?.filters;
      const payload: Record<string, unknown> = { directory: false, multiple: false };
      if (filters) payload.filters = rewriteFilters(filters);
      return textOrNull(await invokeHost('plugin:dialog|open', payload));
    });
  },

  openDirectory(): Promise<string | null> {
    return route('openDirectory', [], async () => textOrNull(await invokeHost('plugin:dialog|open', { directory: true, multiple: false })));
  },

  saveFile(...args: [request: SaveRequest]): Promise<string | null> {
    return route('saveFile', args, async () => {
      const { defaultPath, content, filters } = args[0];
      return textOrNull(
        await invokeHost('plugin:orvane|save_file', {
          defaultPath,
          content,
          filters: rewriteFilters(filters ?? []),
        }),
      );
    });
  },

  openExternal(...args: [url: string]): Promise<boolean> {
    return route('openExternal', args, async () => {
      try {
        return (await invokeHost('plugin:opener|open_url', { url: args[0] })) === true;
      } catch {
        return false;
      }
    });
  },

  extractHelp(...args: [binaryPath: string]): Promise<HelpResult> {
    return route('extractHelp', args, async () =>
      narrowAnswer<HelpResult>('extract_help', await invokeHost('extract_help', { binaryPath: args[0] })),
    );
  },

  scanAssets(...args: [customSearchDirs?: string[]]): Promise<ScanResult> {
    return route('scanAssets', args, async () =>
      narrowAnswer<ScanResult>('scan_assets', await invokeHost('scan_assets', { customSearchDirs: args[0] ?? [] })),
    );
  },

  startProcess(...args: [params: StartParams]): Promise<StartResult> {
    return route('startProcess', args, async () =>
      narrowAnswer<StartResult>('start_process', await invokeHost('start_process', { params: args[0] })),
    );
  },

  stopProcess(): Promise<StopResult> {
    return route('stopProcess', [], async () => narrowAnswer<StopResult>('stop_process', await invokeHost('stop_process', {})));
  },

  isRunning(): Promise<boolean> {
    return route('isRunning', [], async () => (await invokeHost('is_running', {})) as boolean);
  },

  getSystemInfo(): Promise<SystemInfo> {
    return route('getSystemInfo', [], async () => narrowAnswer<SystemInfo>('get_system_info', await invokeHost('get_system_info', {})));
  },

  onLog(...args: [callback: (event: LogEvent) => void]): Promise<Unsubscribe> {
    return subscribe('onLog', args, LOG_EVENT, narrowLog);
  },

  onStatus(...args: [callback: (event: StatusEvent) => void]): Promise<Unsubscribe> {
    return subscribe('onStatus', args, STATUS_EVENT, narrowStatus);
  },

  onScanWait(...args: [callback: (event: ScanWaitEvent) => void]): Promise<Unsubscribe> {
    return subscribe('onScanWait', args, SCAN_EVENT, narrowScanWait);
  },

  getSecret(...args: [id: SecretId]): Promise<string | null> {
    return route('getSecret', args, async () => textOrNull(await invokeHost('plugin:orvane|secret_get', { id: args[0] })));
  },

  setSecret(...args: [id: SecretId, value: string]): Promise<void> {
    return route('setSecret', args, async () => {
      await invokeHost('plugin:orvane|secret_set', { id: args[0], value: args[1] });
    });
  },

  keepSettings(...args: [entries: Readonly<Record<string, string>>]): Promise<void> {
    return route('keepSettings', args, async () => {
      await invokeHost(KEEP_SETTINGS, keepSettingsPayload(args[0]));
    });
  },
};
