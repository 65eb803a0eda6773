import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { apiBridge } from '../../bridge';
import type { LogEvent, StatusEvent, Unsubscribe } from '../../bridge';
import { createPageStore } from '../../lib/pageStore';
import type { Settings } from '../../model/useSettings';
import { serverEnd, statusLine } from './logEntry';
import type { LogEntry, LogEntryType, ServerEnd } from './logEntry';
import { refusedArgument, refusedOptionHint } from './refusedOption';
import type { Launch } from './refusedOption';
import { LogQueue } from './logQueue';
import { runStart, runStop } from './serverActions';
import type { ServerActionDeps } from './serverActions';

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

/**
 * How many standard error lines of a fresh start are read for the server's refusal
 * of an argument: it comes there before anything is loaded, among the first lines.
 */
const REFUSAL_WATCH_LINES = 50;

/** The run under way: what it was started with, and the argument its server refused. */
interface Run {
  launch: Launch;
  lines: number;
  refused: string | null;
}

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
  const runRef = useRef<Run | null>(null);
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

  const appendLog = useCallback(
    (event: LogEvent) => {
      const run = runRef.current;
      if (run !== null && event.type === 'stderr' && run.refused === null && run.lines < REFUSAL_WATCH_LINES) {
        run.lines++;
        run.refused = refusedArgument(event.text);
      }
      push(event.type, event.text, true);
    },
    [push],
  );

  const onStatus = useCallback(
    (event: StatusEvent) => {
      setIsRunning(false);
      const end = serverEnd(event);
      setLastEnd(end);
      const line = statusLine(event);
      push(line.type, line.text, false);
      // A start the server ended at once over one of its arguments: say which, and what mends it.
      const run = runRef.current;
      runRef.current = null;
      if (end.failed && run?.refused) push('system', refusedOptionHint(run.refused, run.launch), false);
    },
    [push],
  );

  useEffect(() => {
    let live = true;
    apiBridge.isRunning().then(
      (running) => {
        if (live) setIsRunning(running === true);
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
  }, [appendLog, onStatus]);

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
    setRunning: (running) => {
      setIsRunning(running);
      // A new run has not ended yet.
      if (running) setLastEnd(null);
    },
    showConsole: () => showConsoleRef.current(),
    appendSystemLine: (text) => push('system', text, false),
    noteLaunch: (launch) => {
      runRef.current = launch && { launch, lines: 0, refused: null };
    },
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
