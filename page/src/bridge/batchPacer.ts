// When the shell's event batches are handled. While the page is drawn, at most one
// batch is handled between two display frames: in a flood of output a batch arrives
// whenever the page has taken in the one before, and handling each at once would let
// two or three run back to back ahead of the next frame. A batch that waits for a
// frame is not yet reported handled, so the shell sends no more meanwhile.

/** What the pacer needs of the page's display. */
export interface FrameClock {
  /** Whether the page is being drawn: while it is not, batches are handled at once. */
  drawing(): boolean;
  /** Calls back at the start of the next display frame. */
  requestFrame(callback: () => void): void;
  /** Calls back after `ms` milliseconds; the answer cancels the call. */
  after(ms: number, callback: () => void): () => void;
}

/**
 * How long a waiting batch waits for a frame that does not come (a window being
 * hidden, a page that stopped drawing) before it is handled anyway. Batches then
 * go in at once until a frame comes again.
 */
export const FRAME_WAIT_MS = 100;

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
  };
}

export class BatchPacer {
  private readonly waiting: unknown[] = [];
  private handledSinceFrame = false;
  private frameAwaited = false;
  private framesStalled = false;
  private cancelWait: (() => void) | null = null;

  constructor(
    private readonly handle: (batch: unknown) => void,
    private readonly clock: FrameClock | null,
  ) {}

  /** Takes a batch in: handled now, or after the next frame when one was handled since the last. */
  receive(batch: unknown): void {
    this.waiting.push(batch);
    this.pump();
  }

  /** Handles every waiting batch now: a command's answer comes after the events sent before it. */
  drain(): void {
    while (this.waiting.length > 0) this.handleNext();
  }

  private pump(): void {
    while (this.waiting.length > 0) {
      if (this.handledSinceFrame && !this.framesStalled && this.clock?.drawing()) {
        this.awaitFrame();
        return;
      }
      this.handleNext();
    }
  }

  private handleNext(): void {
    const batch = this.waiting.shift();
    if (this.clock) {
      this.handledSinceFrame = true;
      this.awaitFrame();
    }
    this.handle(batch);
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
      this.handledSinceFrame = false;
      this.framesStalled = !afterFrame;
      // From the frame's start, the next batch waits until the frame has been drawn.
      if (afterFrame) clock.after(0, () => this.pump());
      else this.pump();
    };
    clock.requestFrame(() => next(true));
    this.cancelWait = clock.after(FRAME_WAIT_MS, () => next(false));
  }
}
