/**
 * The server's state at the right of the menu bar. It is a polite live region, so a
 * screen reader says "Server RUNNING" or "Server STOPPED" when the state changes.
 */
export function StatusPill({ isRunning }: { isRunning: boolean }) {
  return (
    <div className="flex items-center gap-2 pr-2" role="status" aria-live="polite" aria-atomic="true">
      <span className="text-slate-400">Status:</span>
      {isRunning ? (
        <span
          className="flex items-center gap-1.5 rounded-full border border-emerald-500/30 bg-emerald-500/10 px-2 py-0.5 font-mono text-[10px] font-bold text-emerald-400"
          data-testid="status-pill"
        >
          <span className="h-1.5 w-1.5 live-pulse rounded-full bg-emerald-400" aria-hidden />
          RUNNING
        </span>
      ) : (
        <span
          className="flex items-center gap-1.5 rounded-full border border-slate-700 bg-slate-800/40 px-2 py-0.5 font-mono text-[10px] font-bold text-slate-400"
          data-testid="status-pill"
        >
          <span className="h-1.5 w-1.5 rounded-full bg-slate-500" aria-hidden />
          STOPPED
        </span>
      )}
    </div>
  );
}
