import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { apiBridge } from '../../bridge';
import type { LogEvent, StatusEvent, Unsubscribe } from '../../bridge';
import { createPageStore } from '../../lib/pageStore';
import type { Settings } from '../../model/useSettings';
import type { LogEntry, LogEntryType, ServerEnd } from './logEntry';
import { LogQueue } from './logQueue';
import { runStart, runStop } from './serverActions';
import type { ServerActionDeps } from './serverActions';
import { ServerRuns } from './serverRuns';

export interface ServerControl {
  /** Whether the page shows the server as running. */
  isRunning: boolean;
  /** How the last run ended (a failure or a stop); null before the first end and while a new run goes on. */
  lastEnd: ServerEnd | null;
  /**
   * The console lines, oldest first, as a store: only the views that show them
   * (useLogEntries) draw again when lines arrive, not the whole page.
   */
  logStore: LogStore;
  /** Empties the console at once. */
  clearLogs(): void;
  /** The start action (header, menu bar and console). */
  startServer(): void;
  /** The stop action (header, menu bar and console). */
  stopServer(): void;
}

/** The console lines, read with useLogEntries. */
export interface LogStore {
  subscribe(listener: () => void): () => void;
  getSnapshot(): LogEntry[];
}

function createLogStore(): LogStore & { set(next: LogEntry[]): void } {
  const store = createPageStore<LogEntry[]>([]);
  return { subscribe: store.subscribe, getSnapshot: store.get, set: (next) => store.set(next) };
}

/** The console lines of `store`, drawing the calling view again whenever they change. */
export function useLogEntries(store: LogStore): LogEntry[] {
  return useSyncExternalStore(store.subscribe, store.getSnapshot);
}

/** Longest wait for a display update when animation frames do not come (hidden window). */
const FLUSH_FALLBACK_MS = 250;

/** Ends a subscription whose answer may still be on its way. */
function subscription(start: Promise<Unsubscribe>): () => void {
  let ended = false;
  let stop: Unsubscribe | undefined;
  start.then(
    (unsubscribe) => {
      if (ended) unsubscribe();
      else stop = unsubscribe;
    },
    (error: unknown) => console.error('Subscribing to the server events failed:', error),
  );
  return () => {
    ended = true;
    stop?.();
  };
}

/**
 * The page's side of running the server: the running state, the log list and
 * the start and stop actions. At mount it asks whether a server is running and
 * subscribes to the output and status events; both subscriptions end at unmount.
 * Lines arriving together are added to the list in one update.
 */
export function useServerControl(settings: Settings, showConsole: () => void): ServerControl {
  const [isRunning, setIsRunning] = useState(false);
  const [lastEnd, setLastEnd] = useState<ServerEnd | null>(null);
  const storeRef = useRef<ReturnType<typeof createLogStore> | null>(null);
  storeRef.current ??= createLogStore();
  const store = storeRef.current;

  const listRef = useRef<LogEntry[]>([]);
  const queueRef = useRef<LogQueue | null>(null);
  queueRef.current ??= new LogQueue();
  const frameRef = useRef<number | null>(null);
  const timerRef = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancelFlush = useCallback(() => {
    if (frameRef.current !== null && typeof cancelAnimationFrame === 'function') cancelAnimationFrame(frameRef.current);
    if (timerRef.current !== null) clearTimeout(timerRef.current);
    frameRef.current = null;
    timerRef.current = null;
  }, []);

  const flush = useCallback(() => {
    cancelFlush();
    const next = queueRef.current!.applyTo(listRef.current);
    if (next === listRef.current) return;
    listRef.current = next;
    store.set(next);
  }, [cancelFlush, store]);

  const push = useCallback(
    (type: LogEntryType, text: string, trims: boolean) => {
      queueRef.current!.push(type, text, trims);
      if (timerRef.current !== null) return;
      timerRef.current = setTimeout(flush, FLUSH_FALLBACK_MS);
      if (typeof requestAnimationFrame === 'function') frameRef.current = requestAnimationFrame(flush);
    },
    [flush],
  );

  // What the page shows of the server's runs, whatever order their news arrives in.
  const runsRef = useRef<ServerRuns | null>(null);
  runsRef.current ??= new ServerRuns({
    setRunning: setIsRunning,
    setEnd: setLastEnd,
    appendLine: (type, text) => push(type, text, false),
  });
  const runs = runsRef.current;

  const appendLog = useCallback(
    (event: LogEvent) => {
      runs.log(event);
      push(event.type, event.text, true);
    },
    [push, runs],
  );

  const onStatus = useCallback((event: StatusEvent) => runs.status(event), [runs]);

  useEffect(() => {
    let live = true;
    const takeRunning = runs.askRunning();
    apiBridge.isRunning().then(
      (running) => {
        if (live) takeRunning(running === true);
      },
      () => undefined,
    );
    // The subscriptions go out right after the page's other start-up calls (the first
    // scan among them), which run in the same round of effects.
    let endLog: (() => void) | undefined;
    let endStatus: (() => void) | undefined;
    queueMicrotask(() => {
      if (!live) return;
      endLog = subscription(apiBridge.onLog(appendLog));
      endStatus = subscription(apiBridge.onStatus(onStatus));
    });
    return () => {
      live = false;
      endLog?.();
      endStatus?.();
    };
  }, [appendLog, onStatus, runs]);

  useEffect(() => cancelFlush, [cancelFlush]);

  const clearLogs = useCallback(() => {
    cancelFlush();
    queueRef.current!.clear();
    listRef.current = [];
    store.set(listRef.current);
  }, [cancelFlush, store]);

  // The actions read the settings of the moment they run.
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const showConsoleRef = useRef(showConsole);
  showConsoleRef.current = showConsole;

  const deps = useRef<ServerActionDeps | null>(null);
  deps.current ??= {
    startProcess: (params) => apiBridge.startProcess(params),
    stopProcess: () => apiBridge.stopProcess(),
    alert: (text) => window.alert(text),
    confirm: (text) => window.confirm(text),
    showConsole: () => showConsoleRef.current(),
    startSent: (binaryPath, launch) => runs.startSent(binaryPath, launch),
    stopAnswered: () => runs.stopAnswered(),
  };

  const startServer = useCallback(() => {
    const { binaryPath, flags, flagValues, enabledFlags } = settingsRef.current;
    void runStart({ binaryPath, flags, flagValues, enabledFlags }, deps.current!);
  }, []);

  const stopServer = useCallback(() => {
    void runStop(deps.current!);
  }, []);

  return { isRunning, lastEnd, logStore: store, clearLogs, startServer, stopServer };
}
