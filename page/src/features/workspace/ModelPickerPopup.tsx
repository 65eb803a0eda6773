import type { KeyboardEvent, RefObject } from 'react';
import type { ModelAsset } from '../../bridge';
import { revealDirectionControls } from '../../lib/bidi';
import { modelLabel } from './choices';
import { PICKER_ROW_PX, PICKER_VISIBLE_ROWS, visibleRange } from './modelPickerRows';

export interface ModelPickerPopupProps {
  /** All choices (for the search's placeholder) and those the search keeps. */
  models: readonly ModelAsset[];
  shown: readonly ModelAsset[];
  /** The chosen model's path, and the row the keys point at. */
  value: string;
  active: number;
  label: string;
  testId: string;
  listId: string;
  filter: string;
  onFilterChange(filter: string): void;
  onSearchKey(event: KeyboardEvent<HTMLInputElement>): void;
  listRef: RefObject<HTMLDivElement | null>;
  scrollTop: number;
  onScroll(scrollTop: number): void;
  onChoose(model: ModelAsset): void;
  onPoint(index: number): void;
}

/**
 * The open list of the model chooser: a search field that keeps the focus and a list
 * that draws only the rows in view (the combobox pattern: the field names the active
 * row, a row only takes the pointer's click).
 */
export function ModelPickerPopup(props: ModelPickerPopupProps) {
  const { models, shown, value, active, label, testId, listId } = props;
  const [first, last] = visibleRange(props.scrollTop, shown.length);
  const rows = [];
  for (let i = first; i < last; i += 1) {
    const m = shown[i];
    if (m === undefined) break;
    rows.push(
      // The search field keeps the focus and names the active row (aria-activedescendant);
      // the arrow keys and Enter are read there, a row only takes the pointer's click.
      // eslint-disable-next-line jsx-a11y/click-events-have-key-events, jsx-a11y/interactive-supports-focus
      <div
        key={`${i}:${m.path}`}
        id={`${listId}-${i}`}
        role="option"
        aria-selected={m.path === value}
        aria-setsize={shown.length}
        aria-posinset={i + 1}
        title={revealDirectionControls(m.path)}
        onMouseDown={(event) => event.preventDefault()}
        onClick={() => props.onChoose(m)}
        onMouseEnter={() => props.onPoint(i)}
        className={`absolute inset-x-0 cursor-pointer truncate px-2 font-mono text-[11px] ${
          i === active ? 'bg-amber-500/20 text-white' : m.path === value ? 'text-amber-400' : 'text-slate-300'
        }`}
        style={{ top: i * PICKER_ROW_PX, height: PICKER_ROW_PX, lineHeight: `${PICKER_ROW_PX}px` }}
        data-testid={`${testId}-option`}
      >
        {modelLabel(m)}
      </div>,
    );
  }

  return (
    <div
      className="absolute left-0 top-full z-50 mt-1 flex w-full min-w-[22rem] flex-col rounded border border-slate-700 bg-[#0b0e14] shadow-2xl"
      data-testid={`${testId}-popup`}
    >
      <input
        type="text"
        role="combobox"
        aria-label={`Search ${label}`}
        aria-expanded
        aria-controls={listId}
        aria-autocomplete="list"
        aria-activedescendant={shown.length > 0 ? `${listId}-${active}` : undefined}
        // The list opens on a request to choose, with its search field ready to type in.
        // eslint-disable-next-line jsx-a11y/no-autofocus
        autoFocus
        value={props.filter}
        placeholder={`Search ${models.length} models...`}
        onChange={(event) => props.onFilterChange(event.target.value)}
        onKeyDown={props.onSearchKey}
        spellCheck={false}
        className="m-1 rounded border border-slate-800 bg-[#06080d] px-2 py-1 font-mono text-[11px] text-slate-200 outline-none focus:border-amber-500/50"
        data-testid={`${testId}-search`}
      />
      <div
        ref={props.listRef}
        id={listId}
        role="listbox"
        aria-label={label}
        onScroll={(event) => props.onScroll(event.currentTarget.scrollTop)}
        className="relative overflow-y-auto"
        style={{ maxHeight: PICKER_VISIBLE_ROWS * PICKER_ROW_PX }}
        data-testid={`${testId}-list`}
      >
        <div className="relative" style={{ height: shown.length * PICKER_ROW_PX }}>
          {rows}
        </div>
      </div>
      {shown.length === 0 && (
        <p className="px-2 py-1.5 font-mono text-[11px] text-slate-400" data-testid={`${testId}-none`}>
          No model matches
        </p>
      )}
    </div>
  );
}
