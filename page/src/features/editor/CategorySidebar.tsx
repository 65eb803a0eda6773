import { useMemo } from 'react';
import { CircleCheck, Search, SlidersVertical } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import { CATEGORIES } from '../../catalogue';
import type { EnabledFlags, FlagList } from '../../model/types';
import { categoryIcon } from './categoryIcons';
import { ALL_CATEGORIES, activeCount, categoryCounts } from './filterFlags';

export interface CategorySidebarProps {
  /** A category id or "all". */
  activeCategory: string;
  onSelectCategory(category: string): void;
  searchQuery: string;
  onSearchChange(text: string): void;
  flags: FlagList;
  enabledFlags: EnabledFlags;
  onResetAll(): void;
}

interface RowProps {
  id: string;
  label: string;
  Icon: LucideIcon;
  enabled: number;
  /** The number of options, and how it is drawn ("11", "(102)"). */
  count: number;
  total: string;
  selected: boolean;
  onSelect(id: string): void;
}

/** What a category's figures mean, for screen readers and the tooltip. */
export function categoryRowName(label: string, enabled: number, count: number): string {
  return `${label}: ${enabled} of ${count} ${count === 1 ? 'option' : 'options'} switched on`;
}

function CategoryRow({ id, label, Icon, enabled, count, total, selected, onSelect }: RowProps) {
  const name = categoryRowName(label, enabled, count);
  return (
    <button
      type="button"
      onClick={() => onSelect(id)}
      aria-label={name}
      title={name}
      aria-current={selected ? 'true' : undefined}
      className={`flex w-full items-center gap-2 rounded-md border px-2.5 py-2 text-left text-[11px] font-semibold tracking-wide transition-colors ${selected ? '' : 'border-transparent hover:bg-white/5'}`}
      style={
        selected
          ? { backgroundColor: 'var(--accent-bg)', borderColor: 'var(--accent-border)', color: 'var(--accent)' }
          : { color: 'var(--text-secondary)' }
      }
      data-testid={`category-${id}`}
    >
      <Icon size={14} className="shrink-0" aria-hidden />
      <span className="min-w-0 flex-1 truncate uppercase">{label}</span>
      {enabled > 0 && (
        <span
          className="shrink-0 rounded px-1.5 py-px font-mono text-[10px] font-bold"
          style={{ backgroundColor: 'var(--accent)', color: 'var(--accent-contrast)' }}
          data-testid="category-enabled"
        >
          {enabled}
        </span>
      )}
      <span className="shrink-0 font-mono text-[10px]" style={{ color: 'var(--text-secondary)' }} data-testid="category-total">
        {total}
      </span>
    </button>
  );
}

/** The search box, the active count with Reset All, and one row per category. */
export function CategorySidebar({
  activeCategory,
  onSelectCategory,
  searchQuery,
  onSearchChange,
  flags,
  enabledFlags,
  onResetAll,
}: CategorySidebarProps) {
  const active = useMemo(() => activeCount(enabledFlags), [enabledFlags]);
  const counts = useMemo(() => categoryCounts(flags, enabledFlags), [flags, enabledFlags]);

  return (
    <aside
      className="flex h-full w-72 shrink-0 flex-col border-r"
      style={{ backgroundColor: 'var(--bg-panel)', borderColor: 'var(--border-subtle)' }}
      data-testid="category-sidebar"
    >
      <div className="flex flex-col gap-3 border-b p-3" style={{ borderColor: 'var(--border-subtle)' }}>
        <label
          className="flex items-center gap-2 rounded-md border px-2.5 py-1.5"
          style={{ backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)' }}
        >
          <Search size={14} className="shrink-0" style={{ color: 'var(--text-muted)' }} aria-hidden />
          <input
            type="text"
            value={searchQuery}
            onChange={(event) => onSearchChange(event.target.value)}
            placeholder="Search (--ngl, ctx, temp)..."
            aria-label="Search options"
            data-tab-landing
            spellCheck={false}
            className="min-w-0 flex-1 bg-transparent text-xs outline-none placeholder:text-slate-600"
            style={{ color: 'var(--text-primary)' }}
            data-testid="search-field"
          />
          {searchQuery !== '' && (
            <button
              type="button"
              onClick={() => onSearchChange('')}
              className="shrink-0 px-1 text-sm leading-none hover:text-white"
              style={{ color: 'var(--text-secondary)' }}
              aria-label="Clear search"
              data-testid="search-clear"
            >
              ×
            </button>
          )}
        </label>
        <div className="flex items-center justify-between text-[11px]">
          <span className="flex items-center gap-1.5" style={{ color: 'var(--text-secondary)' }} data-testid="active-count">
            <CircleCheck size={13} className="text-emerald-400" aria-hidden />
            Active: <b style={{ color: 'var(--text-primary)' }}>{active} flags</b>
          </span>
          <button
            type="button"
            onClick={onResetAll}
            className="rounded px-1.5 py-0.5 text-[10px] font-bold uppercase tracking-wider text-red-300 hover:bg-red-500/10 hover:text-red-200"
            data-testid="reset-all"
          >
            Reset All
          </button>
        </div>
      </div>

      <nav className="flex min-h-0 flex-1 flex-col gap-0.5 overflow-y-auto p-2">
        <CategoryRow
          id={ALL_CATEGORIES}
          label="ALL HELP OPTIONS"
          Icon={SlidersVertical}
          enabled={active}
          count={flags.length}
          total={`(${flags.length})`}
          selected={activeCategory === ALL_CATEGORIES}
          onSelect={onSelectCategory}
        />
        {CATEGORIES.map((category) => {
          const count = counts.get(category.id) ?? { enabled: 0, total: 0 };
          if (category.id === 'custom' && count.total === 0) return null;
          return (
            <CategoryRow
              key={category.id}
              id={category.id}
              label={category.label}
              Icon={categoryIcon(category.iconName)}
              enabled={count.enabled}
              count={count.total}
              total={String(count.total)}
              selected={activeCategory === category.id}
              onSelect={onSelectCategory}
            />
          );
        })}
      </nav>

      <footer className="shrink-0 border-t p-3 text-[10px]" style={{ borderColor: 'var(--border-subtle)' }}>
        <div className="flex items-center justify-between font-bold tracking-widest">
          <span style={{ color: 'var(--accent)' }}>TESSALY ENGINE</span>
          <span className="text-emerald-400">● ONLINE</span>
        </div>
        <p className="mt-1 leading-snug" style={{ color: 'var(--text-secondary)' }}>
          Every flag dynamically translates to live llama.cpp CLI execution arguments.
        </p>
      </footer>
    </aside>
  );
}
