import type { ModelAsset } from '../../bridge';

/** Height of one row of the list, in pixels; rows are drawn only where the list shows them. */
export const PICKER_ROW_PX = 24;
/** Rows the open list shows at once. */
export const PICKER_VISIBLE_ROWS = 12;
/** Rows drawn beyond each edge of the visible part, so a quick scroll shows no gap. */
const OVERSCAN_ROWS = 6;

/** The models whose name or path holds the filter text, in any letter case; a blank filter keeps all. */
export function filterModels(models: readonly ModelAsset[], filter: string): readonly ModelAsset[] {
  const needle = filter.trim().toLowerCase();
  if (needle === '') return models;
  return models.filter((m) => m.name.toLowerCase().includes(needle) || m.path.toLowerCase().includes(needle));
}

/** The first and last index (exclusive) of the rows to draw for a scroll position. */
export function visibleRange(scrollTop: number, count: number): [number, number] {
  const first = Math.max(0, Math.floor(scrollTop / PICKER_ROW_PX) - OVERSCAN_ROWS);
  const last = Math.min(count, Math.ceil(scrollTop / PICKER_ROW_PX) + PICKER_VISIBLE_ROWS + OVERSCAN_ROWS);
  return [first, Math.max(first, last)];
}
