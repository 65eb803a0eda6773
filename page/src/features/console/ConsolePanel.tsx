import { useCallback, useMemo, useState } from 'react';
import { ArrowDown, Download, Play, Search, Square, Terminal, Trash2 } from 'lucide-react';
import { downloadLog } from './logDownload';
import type { LogEntry, ServerEnd } from './logEntry';
import { LogList } from './LogList';

/** The state badge of a server that ended by itself with a failure; the exit code or signal follows. */
export const STATE_FAILED = 'PROCESS FAILED';

export interface ConsolePanelProps {
  /** The console lines, oldest first. */
  logs: LogEntry[];
  /** Whether the server is shown as running (badge and START/STOP). */
  isRunning: boolean;
  /** How the last run ended; a failure is shown in the state badge. */
  lastEnd?: ServerEnd | null;
  /** Empties the log list. */
  onClearLogs: () => void;
  /** The start action. */
  onStart: () => void;
  /** The stop action. */
  onStop: () => void;
}

// Lower-cased texts for the filter, made once per entry.
const lowerTexts = new WeakMap<LogEntry, string>();
function lowerText(entry: LogEntry): string {
  let lower = lowerTexts.get(entry);
  if (lower === undefined) {
    lower = entry.text.toLowerCase();
    lowerTexts.set(entry, lower);
  }
  return lower;
}

/** The entries whose text holds the filter text, in any case; all of them for an empty filter. */
export function filterLogs(logs: LogEntry[], filter: string): LogEntry[] {
  if (filter === '') return logs;
  const needle = filter.toLowerCase();
  return logs.filter((entry) => lowerText(entry).includes(needle));
}

const iconButton =
  'flex h-8 w-8 items-center justify-center rounded border transition-colors disabled:cursor-not-allowed disabled:opacity-40';

/** The console tab: the server's output, filtered, coloured, downloadable and clearable. */
export function ConsolePanel({ logs, isRunning, lastEnd = null, onClearLogs, onStart, onStop }: ConsolePanelProps) {
  const [filter, setFilter] = useState('');
  const [autoScroll, setAutoScroll] = useState(true);
  // Scrolling up, away from the last row, stops the following, as switching it off does.
  const stopFollowing = useCallback(() => setAutoScroll(false), []);

  const shown = useMemo(() => filterLogs(logs, filter), [logs, filter]);
  const empty = logs.length === 0;

  return (
    <section className="flex h-full min-h-0 flex-col" style={{ backgroundColor: 'var(--bg-main)' }} data-testid="console-panel">
      <header
        className="flex shrink-0 flex-wrap items-center justify-between gap-3 border-b px-4 py-2.5"
        style={{ backgroundColor: 'var(--bg-panel)', borderColor: 'var(--border-subtle)' }}
      >
        <div className="flex items-center gap-2.5">
          <Terminal size={16} style={{ color: 'var(--accent)' }} aria-hidden />
          <h2 className="text-sm font-bold tracking-wide" style={{ color: 'var(--text-primary)' }}>
            Console Stream &amp; Process Logs
          </h2>
          {isRunning ? (
            <span
              className="flex items-center gap-1.5 rounded border border-green-500/30 bg-green-500/10 px-2 py-0.5 text-[10px] font-bold tracking-wider text-green-400"
              data-testid="console-state"
            >
              <span className="h-1.5 w-1.5 live-pulse rounded-full bg-green-400" aria-hidden />
              PROCESS RUNNING
            </span>
          ) : lastEnd?.failed ? (
            <span
              className="flex items-center gap-1.5 rounded border border-red-500/40 bg-red-500/10 px-2 py-0.5 text-[10px] font-bold tracking-wider text-red-400"
              data-testid="console-state"
              data-state="failed"
            >
              {STATE_FAILED}
              <span className="font-mono font-semibold normal-case tracking-normal">({lastEnd.detail})</span>
            </span>
          ) : (
            <span
              className="rounded border border-slate-500/30 bg-slate-500/10 px-2 py-0.5 text-[10px] font-bold tracking-wider text-slate-400"
              data-testid="console-state"
            >
              PROCESS STOPPED
            </span>
          )}
        </div>

        <div className="flex items-center gap-1.5">
          <label
            className="flex h-8 items-center gap-1.5 rounded border px-2"
            style={{ backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)' }}
          >
            <Search size={13} className="text-slate-500" aria-hidden />
            <input
              type="text"
              value={filter}
              onChange={(event) => setFilter(event.target.value)}
              placeholder="Filter logs..."
              aria-label="Filter logs"
              className="w-44 bg-transparent text-xs outline-none placeholder:text-slate-600"
              style={{ color: 'var(--text-primary)' }}
              data-testid="console-filter"
            />
          </label>
          <button
            type="button"
            title={autoScroll ? 'Auto-scroll is ON' : 'Auto-scroll is OFF'}
            aria-pressed={autoScroll}
            aria-label="Auto-scroll"
            onClick={() => setAutoScroll((on) => !on)}
            className={iconButton}
            style={
              autoScroll
                ? { backgroundColor: 'var(--accent-bg)', borderColor: 'var(--accent-border)', color: 'var(--accent)' }
                : { backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-subtle)', color: 'var(--text-muted)' }
            }
            data-testid="console-autoscroll"
          >
            <ArrowDown size={14} aria-hidden />
          </button>
          <button
            type="button"
            title="Download full log file"
            aria-label="Download log"
            disabled={empty}
            onClick={() => downloadLog(logs)}
            className={`${iconButton} text-slate-300 enabled:hover:text-white`}
            style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-subtle)' }}
            data-testid="console-download"
          >
            <Download size={14} aria-hidden />
          </button>
          <button
            type="button"
            title="Clear console"
            aria-label="Clear console"
            disabled={empty}
            onClick={onClearLogs}
            className={`${iconButton} text-red-400 enabled:hover:bg-red-500/10`}
            style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-subtle)' }}
            data-testid="console-clear"
          >
            <Trash2 size={14} aria-hidden />
          </button>
          {isRunning ? (
            <button
              type="button"
              onClick={onStop}
              className="flex h-8 items-center gap-1.5 rounded border border-red-500/40 bg-red-500/10 px-3 text-xs font-bold text-red-400 hover:bg-red-500/20"
              data-testid="console-stop"
            >
              <Square size={12} fill="currentColor" aria-hidden />
              STOP
            </button>
          ) : (
            <button
              type="button"
              onClick={onStart}
              className="flex h-8 items-center gap-1.5 rounded px-3 text-xs font-bold transition-opacity hover:opacity-90"
              style={{ backgroundColor: 'var(--accent)', color: 'var(--accent-contrast)' }}
              data-testid="console-start"
            >
              <Play size={12} fill="currentColor" aria-hidden />
              START
            </button>
          )}
        </div>
      </header>

      <LogList
        entries={shown}
        source={logs}
        autoScroll={autoScroll}
        onScrollAway={stopFollowing}
        empty={
          <div className="flex h-full select-none flex-col items-center justify-center gap-3 text-center" data-testid="console-empty">
            <Terminal size={48} className="text-slate-700" aria-hidden />
            <p className="font-sans text-sm font-semibold text-slate-400">Log Buffer Clean</p>
            <p className="font-sans text-xs text-slate-600">Launch the server to stream real-time logs and token timings.</p>
          </div>
        }
      />
    </section>
  );
}
