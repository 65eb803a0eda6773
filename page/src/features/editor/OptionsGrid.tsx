import { memo, useEffect, useMemo, useRef, useState } from 'react';
import type { FlagDefinition, FlagValue } from '../../catalogue';
import type { EnabledFlags, FlagList, FlagValues } from '../../model/types';
import type { BrowseHandlers } from './editors/editorProps';
import { FlagCard } from './FlagCard';
import { ALL_CATEGORIES, cardKeys, entryOf, filterFlags, isOn } from './filterFlags';

export interface OptionsGridProps extends BrowseHandlers {
  flags: FlagList;
  flagValues: FlagValues;
  enabledFlags: EnabledFlags;
  activeCategory: string;
  searchQuery: string;
  onSearchChange(text: string): void;
  onToggle(id: string, enabled: boolean): void;
  onChangeValue(id: string, value: FlagValue): void;
}

/** The heading text; a category's heading is displayed with every word capitalised. */
function headingText(activeCategory: string): string {
  return activeCategory === ALL_CATEGORIES ? 'All llama.cpp Help Options' : `${activeCategory} Parameters`;
}

/** Cards drawn at first: more than the widest layout shows in a tall window. */
export const FIRST_CARDS = 30;
/** Cards added each time the end of the drawn ones comes near the view. */
export const MORE_CARDS = 60;
/** How near (in pixels below the view) the end of the drawn cards asks for more. */
const MORE_MARGIN_PX = 800;

interface CardHandlers {
  onToggle(enabled: boolean): void;
  onChangeValue(value: FlagValue): void;
}

/**
 * How many of `count` cards to draw: the first few at once, the rest as the user
 * scrolls towards them, so that opening the page builds what is in view and not
 * every option. A new category or search starts from the first few again. Where
 * the page cannot watch the scrolling, every card is drawn.
 */
function useDrawnCount(count: number, restartOn: string) {
  const canWatch = typeof IntersectionObserver === 'function';
  const [drawn, setDrawn] = useState({ restartOn, limit: FIRST_CARDS });
  if (drawn.restartOn !== restartOn) setDrawn({ restartOn, limit: FIRST_CARDS });
  const limit = canWatch ? drawn.limit : count;
  const scroller = useRef<HTMLElement>(null);
  const end = useRef<HTMLDivElement>(null);
  const more = limit < count;

  useEffect(() => {
    if (!canWatch || !more || !end.current) return;
    // A new observer for each step: its first report says at once whether the end is
    // still near the view after the cards just added.
    const observer = new IntersectionObserver(
      (reports) => {
        if (reports.some((r) => r.isIntersecting)) {
          setDrawn((d) => (d.restartOn === restartOn ? { restartOn, limit: d.limit + MORE_CARDS } : d));
        }
      },
      { root: scroller.current, rootMargin: `0px 0px ${MORE_MARGIN_PX}px 0px` },
    );
    observer.observe(end.current);
    return () => observer.disconnect();
  }, [canWatch, more, limit, restartOn]);

  return { limit, scroller, end, more };
}

/** The cards of the options that pass the category and the search. */
export const OptionsGrid = memo(function OptionsGrid({
  flags,
  flagValues,
  enabledFlags,
  activeCategory,
  searchQuery,
  onSearchChange,
  onToggle,
  onChangeValue,
  onBrowseFile,
  onBrowseDirectory,
}: OptionsGridProps) {
  const shown = useMemo(() => filterFlags(flags, activeCategory, searchQuery), [flags, activeCategory, searchQuery]);
  const keys = useMemo(() => cardKeys(shown), [shown]);
  const { limit, scroller, end, more } = useDrawnCount(shown.length, `${activeCategory}\u0000${searchQuery}`);

  // Each card keeps its handlers from one drawing to the next, so a card whose option
  // did not change is not drawn again.
  const handlers = useMemo(() => {
    const made = new WeakMap<FlagDefinition, CardHandlers>();
    return (flag: FlagDefinition): CardHandlers => {
      let h = made.get(flag);
      if (h === undefined) {
        h = {
          onToggle: (enabled) => onToggle(flag.id, enabled),
          onChangeValue: (value) => onChangeValue(flag.id, value),
        };
        made.set(flag, h);
      }
      return h;
    };
  }, [onToggle, onChangeValue]);

  return (
    <section
      ref={scroller}
      className="min-h-0 flex-1 overflow-y-auto"
      style={{ backgroundColor: 'var(--bg-main)' }}
      data-testid="options-grid"
    >
      <div className="mx-auto flex max-w-[1280px] flex-col gap-4 p-5">
        <div>
          <h2
            className={`text-lg font-bold ${activeCategory === ALL_CATEGORIES ? '' : 'capitalize'}`}
            style={{ color: 'var(--text-primary)' }}
            data-testid="grid-heading"
          >
            {headingText(activeCategory)}
          </h2>
          <p className="text-xs" style={{ color: 'var(--text-muted)' }} data-testid="grid-count">
            Showing {shown.length} configurable command-line parameters
          </p>
        </div>

        {shown.length === 0 ? (
          <div className="flex flex-col items-center gap-3 py-16 text-center text-sm" style={{ color: 'var(--text-secondary)' }}>
            <p data-testid="no-match">No options matching &quot;{searchQuery}&quot;</p>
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
            {shown.slice(0, limit).map((flag, i) => (
              <FlagCard
                key={keys[i]}
                flag={flag}
                value={entryOf(flagValues, flag.id)}
                isEnabled={isOn(enabledFlags, flag.id)}
                {...handlers(flag)}
                onBrowseFile={onBrowseFile}
                onBrowseDirectory={onBrowseDirectory}
              />
            ))}
          </div>
        )}
        {more && <div ref={end} className="h-px" aria-hidden data-testid="grid-more" />}
      </div>
    </section>
  );
});
