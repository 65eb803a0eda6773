import { useCallback, useEffect, useId, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';
import { ChevronDown } from 'lucide-react';
import type { ModelAsset } from '../../bridge';
import { revealDirectionControls } from '../../lib/bidi';
import { modelLabel } from './choices';
import { filterModels, PICKER_ROW_PX, PICKER_VISIBLE_ROWS } from './modelPickerRows';
import { ModelPickerPopup } from './ModelPickerPopup';

export interface ModelPickerProps {
  /** The choices, in their order. */
  models: readonly ModelAsset[];
  /** The chosen model's path; empty when none. */
  value: string;
  /** The name a screen reader gives the control. */
  label: string;
  /** Shown while nothing is chosen. */
  placeholder: string;
  onChoose(model: ModelAsset): void;
  testId: string;
}

/**
 * A model chooser that stays quick with thousands of models: a button that
 * shows the choice and opens a searchable list, which draws only the rows in
 * view. The list follows the combobox pattern: the search field keeps the
 * focus, the arrow keys, Page Up and Page Down move through the list, Enter
 * chooses, Escape closes.
 */
export function ModelPicker({ models, value, label, placeholder, onChoose, testId }: ModelPickerProps) {
  const [open, setOpen] = useState(false);
  const [filter, setFilter] = useState('');
  const [active, setActive] = useState(0);
  const [scrollTop, setScrollTop] = useState(0);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const listId = useId();
  const valueId = useId();

  const chosen = useMemo(() => models.find((m) => m.path === value), [models, value]);
  const shown = useMemo(() => filterModels(models, filter), [models, filter]);

  const scrollTo = useCallback((index: number) => {
    const list = listRef.current;
    if (!list) return;
    const top = index * PICKER_ROW_PX;
    const viewport = PICKER_VISIBLE_ROWS * PICKER_ROW_PX;
    let next = list.scrollTop;
    if (top < next) next = top;
    else if (top + PICKER_ROW_PX > next + viewport) next = top + PICKER_ROW_PX - viewport;
    if (next !== list.scrollTop) list.scrollTop = next;
    setScrollTop(next);
  }, []);

  const openList = useCallback(() => {
    setFilter('');
    setOpen(true);
    const at = Math.max(
      0,
      models.findIndex((m) => m.path === value),
    );
    setActive(at);
  }, [models, value]);

  const close = useCallback((refocus: boolean) => {
    setOpen(false);
    if (refocus) buttonRef.current?.focus();
  }, []);

  const choose = useCallback(
    (model: ModelAsset | undefined) => {
      if (model) onChoose(model);
      close(true);
    },
    [onChoose, close],
  );

  // Once the list is drawn, the choice is put in view.
  const justOpened = useRef(false);
  useEffect(() => {
    if (open && !justOpened.current) scrollTo(active);
    justOpened.current = open;
  }, [open, active, scrollTo]);

  // A press anywhere outside the control closes the list.
  useEffect(() => {
    if (!open) return undefined;
    const onDown = (event: MouseEvent) => {
      if (rootRef.current && !rootRef.current.contains(event.target as Node)) close(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open, close]);

  const move = (to: number) => {
    if (shown.length === 0) return;
    const next = Math.min(shown.length - 1, Math.max(0, to));
    setActive(next);
    scrollTo(next);
  };

  const onSearchKey = (event: KeyboardEvent<HTMLInputElement>) => {
    const page = PICKER_VISIBLE_ROWS - 1;
    const steps: Record<string, number> = { ArrowDown: active + 1, ArrowUp: active - 1, PageDown: active + page, PageUp: active - page };
    const step = Object.prototype.hasOwnProperty.call(steps, event.key) ? steps[event.key] : undefined;
    if (step !== undefined) {
      event.preventDefault();
      move(step);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      choose(shown[active]);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close(true);
    } else if (event.key === 'Tab') {
      close(false);
    }
  };

  return (
    <div ref={rootRef} className="relative min-w-0">
      <button
        ref={buttonRef}
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={label}
        aria-describedby={valueId}
        title={chosen && revealDirectionControls(chosen.path)}
        onClick={() => (open ? close(false) : openList())}
        onKeyDown={(event) => {
          if (!open && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
            event.preventDefault();
            openList();
          }
        }}
        className="flex w-full min-w-0 cursor-pointer items-center gap-1 rounded border border-slate-800 bg-[#06080d] px-2 py-1 text-left font-mono text-[11px] text-slate-200 outline-none focus:border-amber-500/50"
        data-testid={testId}
      >
        <span id={valueId} className="min-w-0 flex-1 truncate">
          {chosen ? modelLabel(chosen) : placeholder}
        </span>
        <ChevronDown size={12} className="shrink-0 text-slate-500" aria-hidden />
      </button>
      {open && (
        <ModelPickerPopup
          models={models}
          shown={shown}
          value={value}
          active={active}
          label={label}
          testId={testId}
          listId={listId}
          filter={filter}
          onFilterChange={(text) => {
            setFilter(text);
            setActive(0);
            if (listRef.current) listRef.current.scrollTop = 0;
            setScrollTop(0);
          }}
          onSearchKey={onSearchKey}
          listRef={listRef}
          scrollTop={scrollTop}
          onScroll={setScrollTop}
          onChoose={choose}
          onPoint={setActive}
        />
      )}
    </div>
  );
}
