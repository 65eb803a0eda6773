// How often a streaming answer is drawn again. Pieces can arrive far faster than a
// person reads or the window draws; each drawing lays the answer out again, so pieces
// that arrive within a short while are drawn together.

/** The least time between two drawings of a streaming answer. */
export const ANSWER_REDRAW_MS = 50;

export interface Redraw {
  /** Asks for a drawing: at once when the last was long enough ago, else when it is. */
  request(): void;
  /** Draws now what a request still waits to draw. */
  flush(): void;
  /** Forgets a waiting request. */
  cancel(): void;
}

/** Calls `draw` for requests, at most once every `intervalMs`, the first at once. */
export function createRedraw(draw: () => void, intervalMs: number = ANSWER_REDRAW_MS): Redraw {
  let last = Number.NEGATIVE_INFINITY;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const run = () => {
    timer = undefined;
    last = performance.now();
    draw();
  };
  return {
    request() {
      if (timer !== undefined) return;
      const since = performance.now() - last;
      if (since >= intervalMs) run();
      else timer = setTimeout(run, intervalMs - since);
    },
    flush() {
      if (timer === undefined) return;
      clearTimeout(timer);
      run();
    },
    cancel() {
      clearTimeout(timer);
      timer = undefined;
    },
  };
}
