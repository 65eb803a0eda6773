// Reading the server's answers with two bounds: a server that sends nothing for
// a long time is given up on, and no more of a body is read than is kept.

/**
 * How long the playground waits for the next bytes of an answer whose headers
 * have come. A server that stops in the middle of an answer would otherwise
 * keep the playground generating for good. The wait for the headers themselves
 * is not bounded: a long prompt may take the server minutes before it answers.
 */
export const SERVER_SILENCE_MS = 60_000;

export const SERVER_STOPPED_ANSWERING = (silenceMs: number): string =>
  `The server stopped answering: nothing arrived for ${Math.round(silenceMs / 1000)} s.`;

/** Thrown when an answer's body was silent for longer than its bound. */
export class ServerSilence extends Error {
  override name = 'ServerSilence';
  constructor(silenceMs: number) {
    super(SERVER_STOPPED_ANSWERING(silenceMs));
  }
}

/** How long the reading of an answer may keep the page busy before it lets the page draw. */
const WORK_SLICE_MS = 8;

/**
 * The most of a body handed on at once. What arrived while the page was busy comes in one
 * large read; taken in parts this size, the page can draw between them.
 */
const CHUNK_MAX_BYTES = 16 * 1024;

export interface ChunkReaderOptions {
  /** The longest silence between two reads. */
  silenceMs: number;
}

/** Reads a body chunk by chunk; every read waits at most the silence bound. */
export class ChunkReader {
  private readonly reader: ReadableStreamDefaultReader<Uint8Array>;
  private sliceStart = performance.now();
  private done = false;
  /** What is left of the last read beyond CHUNK_MAX_BYTES. */
  private rest: Uint8Array | null = null;

  constructor(
    body: ReadableStream<Uint8Array>,
    private readonly options: ChunkReaderOptions,
  ) {
    this.reader = body.getReader();
  }

  /** The next chunk, or null at the body's end. Throws ServerSilence after the silence bound. */
  async next(): Promise<Uint8Array | null> {
    // A body that arrives faster than it is read is taken in slices, so the page draws between them.
    if (performance.now() - this.sliceStart > WORK_SLICE_MS) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      this.sliceStart = performance.now();
    }
    const value = this.rest ?? (await this.read());
    if (value === null || value.byteLength <= CHUNK_MAX_BYTES) {
      this.rest = null;
      return value;
    }
    this.rest = value.subarray(CHUNK_MAX_BYTES);
    return value.subarray(0, CHUNK_MAX_BYTES);
  }

  /** One read of the body, within the silence bound. */
  private async read(): Promise<Uint8Array | null> {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const silence = new Promise<never>((_resolve, reject) => {
      timer = setTimeout(() => reject(new ServerSilence(this.options.silenceMs)), this.options.silenceMs);
    });
    try {
      const { done, value } = await Promise.race([this.reader.read(), silence]);
      if (done) {
        this.done = true;
        return null;
      }
      return value;
    } catch (error) {
      if (error instanceof ServerSilence) this.stop();
      throw error;
    } finally {
      clearTimeout(timer);
    }
  }

  /** Reads no more: the rest of the body is refused, which ends the request. */
  stop(): void {
    if (this.done) return;
    this.done = true;
    this.reader.cancel().catch(() => undefined);
  }
}

/** The beginning of a body as text, and whether the body went on beyond it. */
export interface BodyStart {
  text: string;
  cut: boolean;
}

/**
 * The body as UTF-8 text, reading at most `maxBytes` of it: the rest is refused
 * and `cut` is true. A character split at the bound is left out. A response
 * without a body reads as the empty text.
 */
export async function readBodyStart(response: Response, maxBytes: number, options: ChunkReaderOptions): Promise<BodyStart> {
  if (!response.body) return { text: '', cut: false };
  const chunks = new ChunkReader(response.body, options);
  const decoder = new TextDecoder();
  const parts: string[] = [];
  let bytes = 0;
  for (;;) {
    const chunk = await chunks.next();
    if (chunk === null) {
      parts.push(decoder.decode());
      return { text: parts.join(''), cut: false };
    }
    const room = maxBytes - bytes;
    if (chunk.byteLength > room) {
      parts.push(decoder.decode(chunk.subarray(0, room), { stream: true }));
      chunks.stop();
      return { text: parts.join(''), cut: true };
    }
    bytes += chunk.byteLength;
    parts.push(decoder.decode(chunk, { stream: true }));
  }
}
