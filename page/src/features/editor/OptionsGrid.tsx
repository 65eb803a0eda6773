import { useMemo } from 'react';
import type { FileFilter, FlagDefinition, FlagValue } from '../../catalogue';
import type { EnabledFlags, FlagList, FlagValues } from '../../model/types';
import { FlagCard } from './FlagCard';
import { ALL_CATEGORIES, cardKeys, entryOf, filterFlags, isOn } from './filterFlags';

export interface OptionsGridProps {
  flags: FlagList;
  flagValues: FlagValues;
  enabledFlags: EnabledFlags;
  activeCategory: string;
  searchQuery: string;
  onSearchChange(text: string): void;
  onToggle(id: string, enabled: boolean): void;
  onChangeValue(id: string, value: FlagValue): void;
  onBrowse(flag: FlagDefinition): void;
}

/** The heading text; a category's heading is displayed with every word capitalised. */
function headingText(activeCategory: string): string {
  return activeCategory === ALL_CATEGORIES ? 'All llama.cpp Help Options' : `${activeCategory} Parameters`;
}

/** The cards of the options that pass the category and the search. */
export function OptionsGrid({
  flags,
  flagValues,
  enabledFlags,
  activeCategory,
  searchQuery,
  onSearchChange,
  onToggle,
  onChangeValue,
  onBrowse,
}: OptionsGridProps) {
  const shown = useMemo(() => filterFlags(flags, activeCategory, searchQuery), [flags, activeCategory, searchQuery]);
  const keys = useMemo(() => cardKeys(shown), [shown]);

  return (
    <section className="min-h-0 flex-1 overflow-y-auto" style={{ backgroundColor: 'var(--bg-main)' }} data-testid="options-grid">
      <div className="mx-auto flex max-w-[1280px] flex-col gap-4 p-5">
        <div>
          <h2 className={`text-lg font-bold ${activeCategory === ALL_CATEGORIES ? '' : 'capitalize'}`} style={{ color: 'var(--text-primary)' }} data-testid="grid-heading">
            {headingText(activeCategory)}
          </h2>
          <p className="text-xs" style={{ color: 'var(--text-muted)' }} data-testid="grid-count">
            Showing {shown.length} configurable command-line parameters
          </p>
        </div>

        {shown.length === 0 ? (
          <div className="flex flex-col items-center gap-3 py-16 text-center text-sm" style={{ color: 'var(--text-secondary)' }}>
            <p data-testid="no-match">
              No options matching &quot;{searchQuery}&quot;
            </p>
            <button
              type="button"
              onClick={() => onSearchChange('')}
              className="rounded border px-3 py-1.5 text-xs font-semibold hover:text-white"
              style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-subtle)', color: 'var(--accent)' }}
              data-testid="clear-filter"
            >
              Clear search filter
            </button>
          </div>
        ) : (
          <div className="grid grid-cols-1 gap-3 md:grid-cols-2 lg:grid-cols-3">
            {shown.map((flag, i) => (
              <FlagCard
                key={keys[i]}
                flag={flag}
                value={entryOf(flagValues, flag.id)}
                isEnabled={isOn(enabledFlags, flag.id)}
                onToggle={(enabled) => onToggle(flag.id, enabled)}
                onChangeValue={(value) => onChangeValue(flag.id, value)}
                onBrowseFile={(_id: string, _filters: readonly FileFilter[] | undefined) => onBrowse(flag)}
                onBrowseDirectory={() => onBrowse(flag)}
              />
            ))}
          </div>
        )}
      </div>
    </section>
  );
}
