import { useRef } from 'react';
import type { KeyboardEvent } from 'react';
import { Monitor, Radio, SlidersVertical } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import type { WorkspaceTab } from './types';

const TABS: readonly { id: WorkspaceTab; label: string; Icon: LucideIcon }[] = [
  { id: 'flags', label: 'Options Grid', Icon: SlidersVertical },
  { id: 'terminal', label: 'Console Logs', Icon: Monitor },
  { id: 'playground', label: 'API Playground', Icon: Radio },
];

export interface TabStripProps {
  activeTab: WorkspaceTab;
  onSelectTab: (tab: WorkspaceTab) => void;
  isRunning: boolean;
  /** The server's last run ended with a failure: the console tab says so. */
  serverFailed?: boolean;
}

/** The id of a work tab's button, which names the work area while that tab is shown. */
export const tabButtonId = (tab: WorkspaceTab) => `workspace-tab-${tab}`;
/** The id of the work area, the panel of the three tabs. */
export const WORK_AREA_ID = 'work-area';

/**
 * The three work tabs; the current one is drawn raised and in the accent colour.
 * Only the current tab is in the Tab order; the arrow keys (and Home/End) move to
 * another tab and show it at once.
 */
export function TabStrip({ activeTab, onSelectTab, isRunning, serverFailed = false }: TabStripProps) {
  const buttons = useRef<Partial<Record<WorkspaceTab, HTMLButtonElement | null>>>({});
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const at = TABS.findIndex((t) => t.id === activeTab);
    const index =
      event.key === 'ArrowRight' ? at + 1 : event.key === 'ArrowLeft' ? at - 1 : event.key === 'Home' ? 0 : event.key === 'End' ? -1 : null;
    if (index === null) return;
    event.preventDefault();
    const next = TABS[(index + TABS.length) % TABS.length]?.id ?? activeTab;
    buttons.current[next]?.focus();
    onSelectTab(next);
  };
  return (
    // The current tab holds the focus and the arrow keys move it; the strip itself takes none.
    // eslint-disable-next-line jsx-a11y/interactive-supports-focus
    <div
      className="flex items-center gap-1 rounded-lg border border-slate-800/80 bg-[#06080d] p-1"
      role="tablist"
      aria-label="Work area"
      onKeyDown={onKeyDown}
    >
      {TABS.map(({ id, label, Icon }) => {
        const current = id === activeTab;
        return (
          <button
            key={id}
            ref={(el) => {
              buttons.current[id] = el;
            }}
            type="button"
            role="tab"
            id={tabButtonId(id)}
            aria-selected={current}
            aria-controls={WORK_AREA_ID}
            tabIndex={current ? 0 : -1}
            onClick={() => onSelectTab(id)}
            className={`flex items-center gap-2 rounded-md px-3 py-1.5 text-xs transition-colors ${
              current ? 'bg-[#141821] font-bold text-amber-400 shadow-md shadow-black/60' : 'text-slate-400 hover:text-slate-200'
            }`}
            data-testid={`tab-${id}`}
          >
            <Icon size={14} aria-hidden />
            {label}
            {id === 'terminal' && isRunning && (
              <span className="relative flex h-2 w-2" data-testid="tab-running-dot" aria-hidden>
                <span className="absolute inline-flex h-full w-full live-ping rounded-full bg-emerald-400 opacity-75" />
                <span className="relative inline-flex h-2 w-2 rounded-full bg-emerald-500" />
              </span>
            )}
            {id === 'terminal' && !isRunning && serverFailed && (
              <span className="inline-flex h-2 w-2 rounded-full bg-red-500" title="The server failed" data-testid="tab-failed-dot" />
            )}
          </button>
        );
      })}
    </div>
  );
}
