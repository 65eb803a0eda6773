import { useLayoutEffect, useRef, useState } from 'react';
import type { ReactNode } from 'react';

/** Height of one row of the vault's lists, in pixels. */
export const VAULT_ROW_PX = 58;
/** Space between two rows, in pixels. */
const ROW_GAP_PX = 6;
/** Distance from one row's top to the next one's. */
export const VAULT_ROW_STRIDE = VAULT_ROW_PX + ROW_GAP_PX;
/** Space above the first row and below the last, in pixels. */
const EDGE_PX = 12;
/** Rows drawn beyond each edge of the view, so that a quick scroll shows no gap. */
const OVERSCAN_ROWS = 4;
/** The view's height until it has been measured (and where it cannot be). */
const UNMEASURED_VIEW_PX = 640;

/** The first and last index (exclusive) of the rows to draw for a scroll position and view height. */
export function vaultRowsInView(scrollTop: number, viewHeight: number, count: number): [number, number] {
  const top = scrollTop - EDGE_PX;
  const first = Math.max(0, Math.floor(top / VAULT_ROW_STRIDE) - OVERSCAN_ROWS);
  const last = Math.min(count, Math.ceil((top + viewHeight) / VAULT_ROW_STRIDE) + OVERSCAN_ROWS);
  return [first, Math.max(first, last)];
}

export interface VaultListProps<T> {
  /** The rows, in their order. */
  items: readonly T[];
  /** Draws one row; called only for the rows in and near the view. */
  renderRow(item: T, index: number): ReactNode;
  /** Shown in place of the rows when there are none. */
  empty: ReactNode;
  /** The view goes back to the first row whenever this changes (another tab or filter). */
  resetKey: string;
}

/**
 * The vault's scrolling list. Rows are of one height, so only those in and near the
 * view are in the document: a scan that finds thousands of files draws a screenful,
 * and every row is still reached by scrolling.
 */
export function VaultList<T>({ items, renderRow, empty, resetKey }: VaultListProps<T>) {
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewHeight, setViewHeight] = useState(UNMEASURED_VIEW_PX);

  useLayoutEffect(() => {
    const view = scroller.current;
    if (!view) return undefined;
    if (view.clientHeight > 0) setViewHeight(view.clientHeight);
    if (typeof ResizeObserver !== 'function') return undefined;
    const observer = new ResizeObserver(() => {
      if (view.clientHeight > 0) setViewHeight(view.clientHeight);
    });
    observer.observe(view);
    return () => observer.disconnect();
  }, []);

  useLayoutEffect(() => {
    const view = scroller.current;
    if (view) view.scrollTop = 0;
    setScrollTop(0);
  }, [resetKey]);

  const [first, end] = vaultRowsInView(scrollTop, viewHeight, items.length);
  const rows: ReactNode[] = [];
  for (let i = first; i < end; i += 1) {
    const item = items[i];
    if (item === undefined) break;
    rows.push(
      <div key={i} className="absolute inset-x-0" style={{ top: EDGE_PX + i * VAULT_ROW_STRIDE, height: VAULT_ROW_PX }} data-row={i}>
        {renderRow(item, i)}
      </div>,
    );
  }

  return (
    <div
      ref={scroller}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
      className="min-h-[12rem] flex-1 overflow-y-auto px-5"
      data-testid="vault-list"
      data-total={items.length}
    >
      {items.length === 0 ? (
        <div className="py-3">{empty}</div>
      ) : (
        <div className="relative" style={{ height: 2 * EDGE_PX + items.length * VAULT_ROW_STRIDE - ROW_GAP_PX }}>
          {rows}
        </div>
      )}
    </div>
  );
}
