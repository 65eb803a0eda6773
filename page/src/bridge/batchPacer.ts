// When the shell's event batches are taken in. While the page is drawn, at most one
// batch is begun between two display frames, and no batch keeps the page from its
// next frame for long: in a flood of output a batch arrives whenever the page has
// taken in the one before, and handling each at once would let two or three run back
// to back ahead of the next frame, or one run long (the first of a flood, before the
// engine has compiled the code that reads it; any of them on a slow machine). A batch
// is reported handled only when all of it is, so the shell sends no more meanwhile.

/** What the pacer needs of the page's display. */
export interface FrameClock {
  /** Whether the page is being drawn: while it is not, batches are handled at once. */
  drawing(): boolean;
  /** Calls back at the start of the next display frame. */
  requestFrame(callback: () => void): void;
  /** Calls back after `ms` milliseconds; the answer cancels the call. */
  after(ms: number, callback: () => void): () => void;
  /** Milliseconds on a steady clock. */
  now(): number;
}

/**
 * The work of handling one batch: handles its events in order until all are handled
 * (answering true) or `more` answers false (answering false, to be called again
 * later, where it stopped). It asks `more` every so many events.
 */
export type BatchWork = (more: () => boolean) => boolean;

/**
 * How long a waiting batch waits for a frame that does not come (a window being
 * hidden, a page that stopped drawing) before it is handled anyway. Batches then
 * go in at once until a frame comes again.
 */
export const FRAME_WAIT_MS = 100;

/** How long the work on batches may run between two frames, half of a 60 Hz frame. */
export const WORK_BUDGET_MS = 8;

/** The page's own display, when it has one. */
export function pageFrameClock(): FrameClock | null {
  if (typeof requestAnimationFrame !== 'function' || typeof document === 'undefined') return null;
  return {
    drawing: () => document.visibilityState === 'visible',
    requestFrame: (callback) => {
      requestAnimationFrame(() => callback());
    },
    after: (ms, callback) => {
      const timer = setTimeout(callback, ms);
      return () => clearTimeout(timer);
    },
    now: () => performance.now(),
  };
}

/** A call waiting in the queue for the batches before it. */
class AfterBatches {
  constructor(readonly callback: () => void) {}
}

export class BatchPacer {
  private readonly waiting: unknown[] = [];
  /** The batch begun and not yet handled to its end. */
  private current: BatchWork | null = null;
  private workedSinceFrame = false;
  private frameAwaited = false;
  private framesStalled = false;
  private cancelWait: (() => void) | null = null;

  /**
   * `begin` reads a batch and answers the work of handling it; `finish` is called once
   * for each batch, in order, when all of it has been handled.
   */
  constructor(
    private readonly begin: (batch: unknown) => BatchWork,
    private readonly finish: () => void,
    private readonly clock: FrameClock | null,
  ) {}

  /** Takes a batch in: handled now, or after the next frame when work was done since the last. */
  receive(batch: unknown): void {
    this.waiting.push(batch);
    this.pump();
  }

  /**
   * Calls `callback` once every batch taken in so far has been handled: at once when
   * none is waiting, else in its place after them (a command's answer comes after the
   * events sent before it, and waits its turn rather than hurrying them along).
   */
  afterBatches(callback: () => void): void {
    if (this.current === null && this.waiting.length === 0) {
      callback();
      return;
    }
    this.waiting.push(new AfterBatches(callback));
  }

  private paced(): boolean {
    return this.clock !== null && !this.framesStalled && this.clock.drawing();
  }

  private pump(): void {
    const clock = this.clock;
    while (this.current !== null || this.waiting.length > 0) {
      if (clock === null || !this.paced()) {
        this.work(() => true);
        continue;
      }
      if (this.workedSinceFrame) {
        this.awaitFrame();
        return;
      }
      const end = clock.now() + WORK_BUDGET_MS;
      this.work(() => clock.now() < end);
    }
  }

  /** Goes on with the batch begun, or begins the next, for as long as `more` allows. */
  private work(more: () => boolean): void {
    if (this.current === null) {
      const next = this.waiting.shift();
      if (next instanceof AfterBatches) {
        next.callback();
        return;
      }
      this.current = this.begin(next);
    }
    if (this.clock) {
      this.workedSinceFrame = true;
      this.awaitFrame();
    }
    if (!this.current(more)) return;
    this.current = null;
    this.finish();
  }

  private awaitFrame(): void {
    const clock = this.clock;
    if (!clock || this.frameAwaited) return;
    this.frameAwaited = true;
    let done = false;
    const next = (afterFrame: boolean) => {
      if (done) return;
      done = true;
      this.frameAwaited = false;
      this.cancelWait?.();
      this.cancelWait = null;
      this.workedSinceFrame = false;
      this.framesStalled = !afterFrame;
      // From the frame's start, the next work waits until the frame has been drawn.
      if (afterFrame) clock.after(0, () => this.pump());
      else this.pump();
    };
    clock.requestFrame(() => next(true));
    this.cancelWait = clock.after(FRAME_WAIT_MS, () => next(false));
  }
}
