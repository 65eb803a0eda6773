// The channel to the desktop shell. The shell publishes one object, "host", on a
// QWebChannel: a slot invoke(id, name, payloadJson), a signal reply(id, ok, text)
// answering every invoke exactly once, and a signal events(batchJson) carrying the
// JSON text of a list of the events in the order they were sent. An item of the
// list is one event, [eventName, payload], or a run of output lines of one stream,
// ["orvane:log", type, [text, ...]], which stands for one event per text with the
// payload { type, text }. The channel's own message holds the batch as one string;
// the list itself is parsed once, here. After each batch the page calls
// eventsHandled(), and the shell sends the next one only then: a flood of output
// goes no faster than the page takes it in, and batches never queue up in front of
// its drawing. While the page is drawn it takes in at most one batch between two
// frames, and a batch that takes too long goes on after the next frame
// (batchPacer.ts); a reply is settled in its turn, after the batches that came before it.
// This module is the only code that touches qt.webChannelTransport and QWebChannel
// (the shell injects Qt's qwebchannel.js, which defines window.QWebChannel).

import { BatchPacer, pageFrameClock } from './batchPacer';
import type { BatchWork } from './batchPacer';
import { PAYLOAD_SIZE_LIMIT, payloadTooLarge, utf8Over } from './payloadLimit';
import type { Unsubscribe } from './types';

interface QtSignal<Args extends unknown[]> {
  connect(handler: (...args: Args) => void): void;
  disconnect?(handler: (...args: Args) => void): void;
}

export interface QtHostObject {
  invoke(id: number, name: string, payloadJson: string): void;
  eventsHandled(): void;
  reply: QtSignal<[id: number, ok: boolean, text: string]>;
  events: QtSignal<[batchJson: string]>;
}

export interface QtChannel {
  objects: Record<string, unknown>;
}

export type QWebChannelConstructor = new (transport: unknown, initCallback: (channel: QtChannel) => void) => unknown;

export interface HostGlobals {
  qt?: { webChannelTransport?: unknown };
  QWebChannel?: QWebChannelConstructor;
}

function hostGlobals(): HostGlobals {
  return globalThis as unknown as HostGlobals;
}

/** The desktop shell's transport, when the page runs inside it. */
export function desktopTransport(): unknown {
  return hostGlobals().qt?.webChannelTransport ?? undefined;
}

interface PendingCall {
  name: string;
  resolve(answer: unknown): void;
  reject(reason: unknown): void;
}

type EventHandler = (payload: unknown) => void;

/** One subscription's handler; `live` turns false when the subscription ends. */
interface Listener {
  handler: EventHandler;
  live: boolean;
}

interface Connection {
  transport: unknown;
  host: Promise<QtHostObject>;
  pending: Map<number, PendingCall>;
  /**
   * The listeners of each event. A list is never changed in place, only replaced,
   * so an event is delivered to the list of its start without a copy per event (in
   * a flood of output, a copy for every line).
   */
  listeners: Map<string, readonly Listener[]>;
}

let current: Connection | null = null;
let lastCallId = 0;

/** Reports a fault that has no caller to reject, without stopping the work in hand. */
function report(fault: unknown): void {
  console.error(fault);
}

function settle(connection: Connection, id: number, ok: boolean, text: string): void {
  const call = connection.pending.get(Number(id));
  if (!call) return;
  connection.pending.delete(Number(id));
  if (!ok) {
    // A refusal travels on as the shell worded it.
    call.reject(text);
    return;
  }
  let answer: unknown;
  try {
    answer = JSON.parse(text);
  } catch {
    call.reject(new Error(`The host's answer to ${call.name} is not valid JSON: ${String(text).slice(0, 200)}`));
    return;
  }
  call.resolve(answer);
}

/** Calls every handler of one event with its payload. */
function deliver(listeners: readonly Listener[], payload: unknown): void {
  for (const listener of listeners) {
    // A handler removed by an earlier one during this event is not called.
    if (!listener.live) continue;
    try {
      listener.handler(payload);
    } catch (fault) {
      report(fault);
    }
  }
}

/** How many events are delivered between two looks at whether the work may go on. */
const EVENTS_PER_LOOK = 256;

/**
 * Reads one batch and returns the work of delivering its events, in order. The work
 * can stop between two events, when `more` says so, and go on where it stopped: it
 * answers true once every event is delivered. A batch that cannot be read is
 * reported, and its work is done at once.
 */
function dispatch(connection: Connection, batchJson: unknown): BatchWork {
  const done: BatchWork = () => true;
  if (typeof batchJson !== 'string') {
    report(new Error('The host sent an event batch that is not JSON text.'));
    return done;
  }
  let batch: unknown;
  try {
    batch = JSON.parse(batchJson);
  } catch {
    report(new Error(`The host sent an event batch that is not valid JSON: ${String(batchJson).slice(0, 200)}`));
    return done;
  }
  if (!Array.isArray(batch)) {
    report(new Error('The host sent an event batch that is not a list.'));
    return done;
  }
  const items: unknown[] = batch;
  let at = 0;
  // Within a run of lines: the next line's place.
  let line = 0;
  return (more) => {
    let count = 0;
    const goOn = () => ++count % EVENTS_PER_LOOK !== 0 || more();
    for (; at < items.length; at += 1, line = 0) {
      const item = items[at];
      if (!Array.isArray(item) || typeof item[0] !== 'string') {
        report(new Error(`The host sent a malformed event: ${JSON.stringify(item)}`));
        continue;
      }
      if (item.length === 3) {
        const [name, type, texts] = item as [string, unknown, unknown];
        if (typeof type !== 'string' || !Array.isArray(texts)) {
          report(new Error(`The host sent a malformed run of lines: ${JSON.stringify(item).slice(0, 200)}`));
          continue;
        }
        while (line < texts.length) {
          // Looked up for each line: each is an event of its own, and a handler may
          // subscribe or end a subscription while the run is delivered.
          const listeners = connection.listeners.get(name);
          if (!listeners) break;
          const text: unknown = texts[line];
          line += 1;
          deliver(listeners, { type, text });
          if (!goOn()) return false;
        }
        continue;
      }
      const listeners = connection.listeners.get(item[0]);
      if (listeners) deliver(listeners, item[1]);
      if (!goOn()) {
        at += 1;
        line = 0;
        return false;
      }
    }
    return true;
  };
}

function connect(transport: unknown): Connection {
  const connection: Connection = {
    transport,
    host: Promise.resolve(null as unknown as QtHostObject),
    pending: new Map(),
    listeners: new Map(),
  };
  connection.host = new Promise<QtHostObject>((resolve, reject) => {
    const QWebChannel = hostGlobals().QWebChannel;
    if (typeof QWebChannel !== 'function') {
      reject(new Error('The desktop host channel is unavailable: QWebChannel is not defined.'));
      return;
    }
    new QWebChannel(transport, (channel) => {
      const host = channel?.objects?.host as QtHostObject | undefined;
      if (!host || typeof host.invoke !== 'function' || typeof host.eventsHandled !== 'function' || !host.reply || !host.events) {
        reject(new Error('The desktop host channel has no usable "host" object.'));
        return;
      }
      const pacer = new BatchPacer(
        (batchJson) => dispatch(connection, batchJson),
        () => host.eventsHandled(),
        pageFrameClock(),
      );
      host.reply.connect((id, ok, text) => pacer.afterBatches(() => settle(connection, id, ok, text)));
      host.events.connect((batchJson) => pacer.receive(batchJson));
      resolve(host);
    });
  });
  // A channel that could not be set up is tried afresh by the next call.
  connection.host.catch(() => {
    if (current === connection) current = null;
  });
  return connection;
}

/** The connection to the shell's channel, made once for the page's transport. */
function connection(): Connection {
  const transport = desktopTransport();
  if (transport === undefined) {
    throw new Error('The page is not running inside the desktop host.');
  }
  if (!current || current.transport !== transport) {
    current = connect(transport);
  }
  return current;
}

async function invokeOn(target: Connection, name: string, payload: object): Promise<unknown> {
  const payloadJson = JSON.stringify(payload);
  // Refused here, as the host would refuse it, before the channel carries it.
  if (utf8Over(payloadJson, PAYLOAD_SIZE_LIMIT)) throw payloadTooLarge(name);
  const host = await target.host;
  const id = ++lastCallId;
  return new Promise<unknown>((resolve, reject) => {
    target.pending.set(id, { name, resolve, reject });
    try {
      host.invoke(id, name, payloadJson);
    } catch (fault) {
      target.pending.delete(id);
      reject(fault);
    }
  });
}

/**
 * Calls a command or host operation by name; resolves with the parsed answer,
 * rejects with the shell's refusal text unchanged.
 */
export async function invokeHost(name: string, payload: object = {}): Promise<unknown> {
  return invokeOn(connection(), name, payload);
}

/**
 * Subscribes to one of the shell's events. The handler is called once per
 * event, in the order the shell sent them. The answered function ends the
 * subscription; called before the shell confirmed it, the subscription ends as
 * soon as the confirmation arrives.
 */
export function listenHost(event: string, handler: EventHandler): Unsubscribe {
  const target = connection();
  const entry: Listener = { handler, live: true };
  target.listeners.set(event, [...(target.listeners.get(event) ?? []), entry]);
  const remove = () => {
    entry.live = false;
    const rest = (target.listeners.get(event) ?? []).filter((listener) => listener !== entry);
    if (rest.length > 0) target.listeners.set(event, rest);
    else target.listeners.delete(event);
  };

  let ended = false;
  let eventId: unknown = null;

  const unlisten = (id: unknown) => {
    invokeOn(target, 'plugin:event|unlisten', { event, eventId: id }).catch((reason) =>
      report(new Error(`Ending the subscription to ${event} failed: ${errorText(reason)}`)),
    );
  };

  invokeOn(target, 'plugin:event|listen', { event }).then(
    (id) => {
      if (ended) unlisten(id);
      else eventId = id;
    },
    (reason) => {
      remove();
      ended = true;
      report(new Error(`Subscribing to ${event} failed: ${errorText(reason)}`));
    },
  );

  return () => {
    if (ended) return;
    ended = true;
    remove();
    if (eventId !== null) unlisten(eventId);
  };
}

/** The text of a failed call: the refusal text itself, or an error's message. */
export function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}
