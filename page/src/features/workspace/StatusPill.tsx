const LOOKS = {
  running: { pill: 'border-emerald-500/30 bg-emerald-500/10 text-emerald-400', dot: 'live-pulse bg-emerald-400', text: 'RUNNING' },
  stopped: { pill: 'border-slate-700 bg-slate-800/40 text-slate-400', dot: 'bg-slate-500', text: 'STOPPED' },
  failed: { pill: 'border-red-500/40 bg-red-500/10 text-red-400', dot: 'bg-red-400', text: 'FAILED' },
} as const;

export interface StatusPillProps {
  isRunning: boolean;
  /** How the server's last run failed ("exit code 1"); absent after a stop or while it runs. */
  failure?: string | null;
}

/**
 * The server's state at the right of the menu bar. It is a polite live region, so a
 * screen reader says "Status: RUNNING", "Status: STOPPED" or "Status: FAILED (...)" when
 * the state changes.
 */
export function StatusPill({ isRunning, failure }: StatusPillProps) {
  const state = isRunning ? 'running' : failure ? 'failed' : 'stopped';
  const look = LOOKS[state];
  return (
    <div className="flex items-center gap-2 pr-2" role="status" aria-live="polite" aria-atomic="true">
      <span className="text-slate-400">Status:</span>
      <span
        className={`flex items-center gap-1.5 rounded-full border px-2 py-0.5 font-mono text-[10px] font-bold ${look.pill}`}
        data-testid="status-pill"
        data-state={state === 'failed' ? 'failed' : undefined}
      >
        <span className={`h-1.5 w-1.5 rounded-full ${look.dot}`} aria-hidden />
        {state === 'failed' ? `${look.text} (${failure})` : look.text}
      </span>
    </div>
  );
}
