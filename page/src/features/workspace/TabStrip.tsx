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
}

/** The three work tabs; the current one is drawn raised and in the accent colour. */
export function TabStrip({ activeTab, onSelectTab, isRunning }: TabStripProps) {
  return (
    <div className="flex items-center gap-1 rounded-lg border border-slate-800/80 bg-[#06080d] p-1" role="tablist">
      {TABS.map(({ id, label, Icon }) => {
        const current = id === activeTab;
        return (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={current}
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
          </button>
        );
      })}
    </div>
  );
}
