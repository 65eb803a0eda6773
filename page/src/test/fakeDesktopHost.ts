// A stand-in for the desktop shell's channel, for tests: installs
// window.qt.webChannelTransport and window.QWebChannel, and exposes a "host"
// object shaped as Qt's QWebChannel presents it (slots are functions, signals
// have connect(handler)).

type Handler<Args extends unknown[]> = (...args: Args) => void;

class FakeSignal<Args extends unknown[]> {
  private handlers: Handler<Args>[] = [];
  connect(handler: Handler<Args>): void {
    this.handlers.push(handler);
  }
  emit(...args: Args): void {
    for (const handler of this.handlers) handler(...args);
  }
}

export interface RecordedCall {
  id: number;
  name: string;
  payload: unknown;
}

/** How the fake answers one call: an answer to send as JSON, a refusal, or no reply yet. */
export type FakeAnswer = { answer: unknown } | { refuse: string } | 'hold';

export class FakeDesktopHost {
  readonly calls: RecordedCall[] = [];
  readonly reply = new FakeSignal<[id: number, ok: boolean, text: string]>();
  readonly events = new FakeSignal<[batchJson: unknown]>();
  channelsMade = 0;
  /** How many batches the page has said it handled. */
  handledBatches = 0;
  private nextListenerId = 100;

  /** Decides the answer to each call; by default listen gets fresh ids and everything else null. */
  respond: (name: string, payload: unknown) => FakeAnswer = (name) =>
    name === 'plugin:event|listen' ? { answer: this.nextListenerId++ } : { answer: null };

  readonly invoke = (id: number, name: string, payloadJson: string): void => {
    const payload: unknown = JSON.parse(payloadJson);
    this.calls.push({ id, name, payload });
    const outcome = this.respond(name, payload);
    if (outcome === 'hold') return;
    // The real channel answers on a later turn of the event loop.
    setTimeout(() => {
      if ('refuse' in outcome) this.reply.emit(id, false, outcome.refuse);
      else this.reply.emit(id, true, JSON.stringify(outcome.answer));
    }, 0);
  };

  readonly eventsHandled = (): void => {
    this.handledBatches += 1;
  };

  /** Answers a held call. */
  answer(id: number, answer: unknown): void {
    this.reply.emit(id, true, JSON.stringify(answer));
  }

  /** Sends a batch as the channel delivers it: its JSON text. Items are events or runs of lines. */
  send(batch: ([string, unknown] | [string, string, string[]])[]): void {
    this.events.emit(JSON.stringify(batch));
  }

  callsNamed(name: string): RecordedCall[] {
    return this.calls.filter((call) => call.name === name);
  }

  install(): void {
    const objects = { host: this };
    const channelMade = () => {
      this.channelsMade += 1;
    };
    const globals = globalThis as Record<string, unknown>;
    globals.qt = { webChannelTransport: { send() {}, onmessage: null } };
    globals.QWebChannel = class {
      objects = objects;
      constructor(_transport: unknown, init: (channel: { objects: Record<string, unknown> }) => void) {
        channelMade();
        setTimeout(() => init(this), 0);
      }
    };
  }
}

export function removeHosts(): void {
  const globals = globalThis as Record<string, unknown>;
  delete globals.qt;
  delete globals.QWebChannel;
  delete globals.orvaneAPI;
}

/** Lets pending timers and promise callbacks run. */
export function settle(rounds = 3): Promise<void> {
  let chain = Promise.resolve();
  for (let i = 0; i < rounds; i += 1) chain = chain.then(() => new Promise((r) => setTimeout(r, 0)));
  return chain;
}
