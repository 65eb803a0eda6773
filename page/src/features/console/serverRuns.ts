import type { LogEvent, StatusEvent } from '../../bridge';
import { LOG_LAUNCHED, serverEnd, statusLine } from './logEntry';
import type { LogEntryType, ServerEnd } from './logEntry';
import { refusedArgument, refusedOptionHint } from './refusedOption';
import type { Launch } from './refusedOption';

/**
 * How many standard error lines of a fresh start are read for the server's refusal
 * of an argument: it comes there before anything is loaded, among the first lines.
 */
const REFUSAL_WATCH_LINES = 50;

/** What the runs change on the page. */
export interface RunView {
  setRunning(running: boolean): void;
  setEnd(end: ServerEnd | null): void;
  /** Appends a line the page makes itself. */
  appendLine(type: LogEntryType, text: string): void;
}

/** One start of the server: what it was started with, and what its server said so far. */
interface Run {
  readonly binaryPath: string;
  readonly launch: Launch | null;
  /** As the start answered it; undefined before the answer, or when the host names none. */
  pid: number | undefined;
  lines: number;
  refused: string | null;
}

/** A start on its way to the host: it takes the answer. */
export interface StartUnderWay {
  /** The server runs, with this process id. */
  started(pid: number | null | undefined): void;
  /** It did not start (refused, or the call failed). */
  notStarted(): void;
}

/**
 * The page's record of the server's runs, which decides what the page shows as the
 * server's state whatever order the news arrives in.
 *
 * A start's answer travels apart from the server's events: a server that ends at once
 * can have its end reach the page before the answer that it started. An end that comes
 * while a start is under way therefore waits for that answer, unless it is the end of
 * the server shown (the same process id), and is then told in the order things
 * happened: the ends of earlier servers, the launch line, the end of the new one. So the
 * end always wins over the start that came before it, and the launch line comes first.
 */
export class ServerRuns {
  /** The run the page shows (running, or the last that ran); null when none is known. */
  private shown: Run | null = null;
  /** Starts sent and not yet answered, oldest first. */
  private underWay: Run[] = [];
  /** Ends that came while a start was under way, in their order. */
  private held: StatusEvent[] = [];
  /** Counts the news about the server, so that an older answer to "is it running?" can tell it is stale. */
  private news = 0;

  constructor(private readonly view: RunView) {}

  /** Asks nothing itself: gives what takes the answer to "is a server running?" asked now. */
  askRunning(): (running: boolean) => void {
    const asked = this.news;
    return (running) => {
      // An end or a start's answer since the question is newer than its answer.
      if (this.news !== asked) return;
      this.shown = running ? { binaryPath: '', launch: null, pid: undefined, lines: 0, refused: null } : null;
      this.view.setRunning(running);
    };
  }

  /** A start goes out with these arguments; its server's first lines may come before its answer. */
  startSent(binaryPath: string, launch: Launch): StartUnderWay {
    const run: Run = { binaryPath, launch, pid: undefined, lines: 0, refused: null };
    this.underWay.push(run);
    let answered = false;
    const answer = (pid: number | undefined, started: boolean) => {
      if (answered) return;
      answered = true;
      this.answered(run, pid, started);
    };
    return { started: (pid) => answer(pid ?? undefined, true), notStarted: () => answer(undefined, false) };
  }

  /** An output line: the first lines of a start are read for a refused argument. */
  log(event: LogEvent): void {
    const run = this.underWay.at(-1) ?? this.shown;
    if (run === null || event.type !== 'stderr' || run.refused !== null || run.lines >= REFUSAL_WATCH_LINES) return;
    run.lines++;
    run.refused = refusedArgument(event.text);
  }

  /** A status event: a server ended. */
  status(event: StatusEvent): void {
    this.news++;
    const ofShown = event.pid !== undefined && event.pid === this.shown?.pid;
    if (this.underWay.length > 0 && !ofShown) this.held.push(event);
    else this.end(event);
  }

  /** The stop was answered: the server is shown stopped, whatever the answer said. */
  stopAnswered(): void {
    this.news++;
    this.view.setRunning(false);
  }

  private answered(run: Run, pid: number | undefined, started: boolean): void {
    this.news++;
    this.underWay = this.underWay.filter((other) => other !== run);
    // An end without a process id is taken as the end of the start it waited for.
    const own = started ? this.held.filter((event) => event.pid === undefined || event.pid === pid) : [];
    const others = this.held.filter((event) => !own.includes(event));
    // Ends of other servers came first; while another start is under way they may be its own.
    if (this.underWay.length > 0) this.held = others;
    else {
      this.held = [];
      for (const event of others) this.end(event);
    }
    if (!started) return;
    run.pid = pid;
    this.shown = run;
    this.view.setRunning(true);
    this.view.setEnd(null);
    this.view.appendLine('system', LOG_LAUNCHED(run.binaryPath, pid));
    for (const event of own) this.end(event);
  }

  private end(event: StatusEvent): void {
    const line = statusLine(event);
    const run = this.shown;
    // The end of a server started before the one shown: its line only.
    if (event.pid !== undefined && run?.pid !== undefined && event.pid !== run.pid) {
      this.view.appendLine(line.type, line.text);
      return;
    }
    this.shown = null;
    const end = serverEnd(event);
    this.view.setRunning(false);
    this.view.setEnd(end);
    this.view.appendLine(line.type, line.text);
    // A start the server ended at once over one of its arguments: say which, and what mends it.
    if (end.failed && run?.refused && run.launch) this.view.appendLine('system', refusedOptionHint(run.refused, run.launch));
  }
}
