// Drives the real program for the end-to-end tests: starts it with a fresh or a kept
// home folder, connects over the DevTools protocol, calls the host bridge from inside
// the page, drives native windows with xdotool, and ends the program.
// Run through tests/e2e/run.sh, which provides the display, D-Bus, keyring and tray.
import { spawn, execFile } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = process.env.E2E_ROOT ?? path.resolve(here, '../..');
const requireFromPage = createRequire(path.join(root, 'page', 'package.json'));
const { chromium } = requireFromPage('playwright-core');

function need(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the tests through tests/e2e/run.sh`);
  return value;
}

export const env = {
  get tmp() { return need('E2E_TMP'); },
  get program() { return need('E2E_PROGRAM'); },
  get standin() { return need('E2E_STANDIN'); },
  get artifacts() { return process.env.E2E_ARTIFACTS ?? path.join(here, 'artifacts'); },
};

let homeCounter = 0;
/** A new, empty home folder under the run's temporary folder. */
export function freshHome(label = 'home') {
  const dir = path.join(env.tmp, 'homes', `${label}-${process.pid}-${++homeCounter}`);
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export function run(cmd, args, { timeout = 30000, allowFail = false } = {}) {
  return new Promise((resolve, reject) => {
    execFile(cmd, args, { timeout }, (err, stdout, stderr) => {
      if (err && !allowFail) {
        reject(new Error(`${cmd} ${args.join(' ')} failed: ${err.message} ${stderr}`));
      } else {
        resolve({ code: err ? (err.code ?? 1) : 0, stdout: String(stdout), stderr: String(stderr) });
      }
    });
  });
}

export const xdotool = (...args) => run('xdotool', args.map(String));

/** Visible top-level windows whose title matches `name` (a regular expression). */
export async function visibleWindows(name, pid) {
  // Without --all, xdotool matches windows meeting ANY of the criteria.
  const args = ['search', '--all', '--onlyvisible'];
  if (pid) args.push('--pid', String(pid));
  args.push('--name', name);
  const { stdout } = await run('xdotool', args, { allowFail: true });
  return stdout.split('\n').filter(Boolean).map(Number);
}

export async function geometry(win) {
  const { stdout } = await xdotool('getwindowgeometry', '--shell', win);
  const get = (k) => Number(stdout.match(new RegExp(`^${k}=(\\d+)`, 'm'))?.[1]);
  return { x: get('X'), y: get('Y'), width: get('WIDTH'), height: get('HEIGHT') };
}

/** The tray menu's items, top to bottom. */
export const TRAY_MENU = ['Show Dashboard', 'Hide to Tray', 'Quit Orvane'];

// trayer runs with --edge top --align right --width 120 --height 32 on a 1600 px screen.
export const TRAY_STRIP = { x: 1480, y: 0, width: 120, height: 32 };
function inTrayStrip(g) {
  return g.x >= TRAY_STRIP.x && g.y >= TRAY_STRIP.y && g.y + g.height <= TRAY_STRIP.y + TRAY_STRIP.height + 2;
}

/**
 * The least bound of any wait here. A wait ends as soon as its condition holds, so its
 * bound only catches a hang; a busy or two-core machine takes longer and must not fail.
 * Bounds the tests give below this are raised to it.
 */
export const LEAST_BOUND_MS = 60000;
const bound = (ms) => Math.max(ms, LEAST_BOUND_MS);

/** Polls `probe` until it gives a truthy value; throws `what` after `timeout` ms (at least LEAST_BOUND_MS). */
export async function waitFor(what, probe, { timeout = 30000, interval = 100 } = {}) {
  timeout = bound(timeout);
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (err) {
      if (err?.fatal) throw err; // waiting longer cannot help
      last = err;
    }
    if (Date.now() > end) {
      throw new Error(`timed out after ${timeout} ms waiting for ${what}` +
        (last instanceof Error ? `: ${last.message}` : ''));
    }
    await sleep(interval);
  }
}

/**
 * Starts recording every window the screen maps, however briefly it is shown (a menu that
 * opens and closes between two looks is caught too). A check that something did NOT
 * appear does something after it that must appear, waits for that, and then looks at
 * `mapped()`: windows are mapped in the order the program handled what caused them.
 * `mapped()` gives { window, type } in order, type being the window's
 * _NET_WM_WINDOW_TYPE without its prefix (POPUP_MENU, DIALOG, TOOLTIP...) or "-".
 */
export async function watchMaps() {
  const child = spawn('python3', [path.join(here, 'xmaps.py')], { stdio: ['ignore', 'pipe', 'inherit'] });
  const maps = [];
  let pending = '';
  let listening;
  const ready = new Promise((resolve, reject) => {
    listening = resolve;
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`xmaps.py ended before it listened (${code})`)));
  });
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => {
    const lines = (pending + chunk).split('\n');
    pending = lines.pop();
    for (const line of lines) {
      if (line === 'ready') listening();
      else if (line) {
        const [window, type] = line.split(' ');
        maps.push({ window: Number(window), type });
      }
    }
  });
  let timer;
  try {
    await Promise.race([ready, new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error('xmaps.py did not start listening')), LEAST_BOUND_MS);
    })]);
  } catch (err) {
    child.kill();
    throw err;
  } finally {
    clearTimeout(timer);
  }
  return {
    mapped: () => maps.slice(),
    stop: () => { child.kill(); },
  };
}

/** A whole-screen picture (native dialogs and the tray included) in tests/e2e/artifacts/. */
export async function screenshot(name) {
  fs.mkdirSync(env.artifacts, { recursive: true });
  const file = path.join(env.artifacts, `${name}.png`);
  await run('import', ['-window', 'root', file], { allowFail: true });
  return file;
}

function recordPid(pid) {
  fs.appendFileSync(path.join(env.tmp, 'pids'), `${pid}\n`);
}

/** Lists a process's descendants (by /proc), so tests can check nothing is left behind. */
export function descendants(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone meanwhile */ }
  }
  const out = [];
  const walk = (p) => { for (const c of children.get(p) ?? []) { out.push(c); walk(c); } };
  walk(pid);
  return out;
}

/** The process's state letter (R, S, Z...), or null when there is no such process. */
export function procState(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0];
  } catch {
    return null;
  }
}

export function alive(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

/** The command line of a process, as a list; null when it is gone. */
export function cmdline(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean);
  } catch {
    return null;
  }
}

/** Processes whose command line holds `marker`: to find a stand-in server wherever it ended up. */
export function processesWith(marker) {
  const out = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const args = cmdline(entry);
    if (args && args.some((a) => a.includes(marker)) && alive(entry)) out.push(Number(entry));
  }
  return out;
}

// ---- inside the page ----
// The page's own bridge keeps its channel to itself, so the tests open a second
// QWebChannel on the same transport. The transport has a single `onmessage`, so a small
// dispatcher sits there whichever channel is made first: signals go to both channels,
// and a response goes only to the channel that waits for its id (qwebchannel.js throws
// on a response it did not ask for). The tests' channel numbers its requests from
// 1,000,000 on, far from the page's.
function installInPage() {
  if (window.__e2e) return window.__e2e.ready;
  const transport = window.qt && window.qt.webChannelTransport;
  if (!transport || typeof window.QWebChannel !== 'function') {
    return Promise.reject(new Error('no qt.webChannelTransport / QWebChannel in the page'));
  }
  const RESPONSE = 10; // QWebChannelMessageTypes.response
  const others = [];
  let mine = null;
  let myChannel = null;
  const existing = transport.onmessage;
  if (typeof existing === 'function') others.push(existing);
  const call = (handler, message) => {
    try { handler(message); } catch (err) { console.error('e2e channel dispatch:', err); }
  };
  const dispatch = (message) => {
    let data = message.data;
    if (typeof data === 'string') {
      try { data = JSON.parse(data); } catch { data = null; }
    }
    if (data && data.type === RESPONSE && 'id' in data) {
      if (mine && myChannel && typeof myChannel.execCallbacks[data.id] === 'function') {
        call(mine, message);
      } else {
        for (const h of others) call(h, message);
      }
      return;
    }
    if (mine) call(mine, message);
    for (const h of others) call(h, message);
  };
  Object.defineProperty(transport, 'onmessage', {
    configurable: true,
    get() { return dispatch; },
    set(fn) {
      if (typeof fn !== 'function' || fn === dispatch) return;
      if (mine === null && myChannel === 'constructing') mine = fn;
      else if (!others.includes(fn)) others.push(fn);
    },
  });
  const state = {
    nextId: 900000001, // ids of our invoke calls, far from the page's own
    pending: new Map(),
    log: [], // every event, call and reply of ours, in arrival order
    batches: 0,
  };
  window.__e2e = state;
  state.ready = new Promise((resolve) => {
    myChannel = 'constructing';
    const channel = new window.QWebChannel(transport, (ch) => {
      const host = ch.objects.host;
      state.host = host;
      host.reply.connect((id, ok, text) => {
        const done = state.pending.get(id);
        if (!done) return;
        state.pending.delete(id);
        state.log.push({ kind: 'reply', id, ok, text });
        done({ ok, text });
      });
      host.events.connect((batchJson) => {
        state.batches++;
        if (state.quiet) return; // a benchmark counts on its own listener
        // An item is one event, or a run of output lines of one stream: one event per text.
        for (const item of JSON.parse(batchJson)) {
          if (item.length === 3) {
            for (const text of item[2]) state.log.push({ kind: 'event', name: item[0], payload: { type: item[1], text } });
          } else {
            state.log.push({ kind: 'event', name: item[0], payload: item[1] });
          }
        }
      });
      resolve(true);
    });
    myChannel = channel;
    if (channel.execId < 1000000) channel.execId = 1000000;
  });
  return state.ready;
}

function invokeInPage({ name, payload }) {
  const state = window.__e2e;
  return new Promise((resolve) => {
    const id = state.nextId++;
    state.pending.set(id, resolve);
    state.log.push({ kind: 'call', id, name });
    state.host.invoke(id, name, JSON.stringify(payload));
  }).then((r) => ({ ok: r.ok, text: r.text }));
}

export class BridgeError extends Error {}

export class App {
  constructor({ home, port, child, logFile }) {
    this.home = home;
    this.port = port;
    this.child = child;
    this.pid = child.pid;
    this.logFile = logFile;
    this.exit = new Promise((resolve) => {
      child.on('exit', (code, signal) => resolve({ code, signal }));
    });
    this.exited = null;
    this.exit.then((e) => { this.exited = e; });
  }

  log() {
    try { return fs.readFileSync(this.logFile, 'utf8'); } catch { return ''; }
  }

  async connect() {
    const url = `http://127.0.0.1:${this.port}`;
    await waitFor('the DevTools endpoint', async () => {
      if (this.exited) {
        const err = new Error(`the program ended at start (${JSON.stringify(this.exited)})`);
        err.fatal = true;
        throw err;
      }
      const res = await fetch(`${url}/json/version`);
      return res.ok;
    }, { timeout: 60000, interval: 200 });
    this.browser = await chromium.connectOverCDP(url, { noDefaults: true });
    this.page = await waitFor('the page at orvane://app/', () => {
      for (const context of this.browser.contexts()) {
        for (const page of context.pages()) {
          if (page.url().startsWith('orvane://app/')) return page;
        }
      }
      return null;
    }, { timeout: 60000, interval: 200 });
    await this.page.waitForFunction(() => document.readyState === 'complete', null, { timeout: 60000 });
    this.window = await this.mainWindow();
  }

  /** The X window of "main": the largest visible window of this process titled Orvane. */
  async mainWindow() {
    return waitFor('the main window', async () => {
      const wins = await visibleWindows('^Orvane$', this.pid);
      let best = null;
      let bestArea = 0;
      for (const w of wins) {
        const g = await geometry(w);
        if (g.width * g.height > bestArea) { best = w; bestArea = g.width * g.height; }
      }
      return best;
    }, { timeout: 30000 });
  }

  /**
   * A visible window of this process titled `name` other than the main window and the
   * tray icon (which sits in the notification area along the top edge).
   */
  async dialog(name = '.', { timeout = 20000 } = {}) {
    return waitFor(`a window titled /${name}/`, async () => {
      for (const w of await visibleWindows(name, this.pid)) {
        if (w === this.window) continue;
        const g = await geometry(w);
        if (inTrayStrip(g)) continue;
        return w;
      }
      return null;
    }, { timeout });
  }

  /** The tray icon: this process's window inside trayer's strip (top right, 32 px high). */
  async trayIcon({ timeout = 20000 } = {}) {
    return waitFor('the tray icon', async () => {
      for (const w of await visibleWindows('', this.pid)) {
        const g = await geometry(w);
        if (inTrayStrip(g) && g.width <= 64) return { window: w, ...g };
      }
      return null;
    }, { timeout });
  }

  /**
   * Opens the tray icon's menu with a right click and picks `item` ("Show Dashboard",
   * "Hide to Tray", "Quit Orvane") by keyboard; `shot` names a screenshot of the open menu.
   */
  async trayChoose(item, { shot } = {}) {
    const icon = await this.trayIcon();
    const known = new Set(await visibleWindows('', this.pid));
    await xdotool('mousemove', icon.x + Math.floor(icon.width / 2), icon.y + Math.floor(icon.height / 2));
    await xdotool('click', 3);
    const menu = await waitFor('the tray menu', async () => {
      for (const w of await visibleWindows('', this.pid)) {
        if (!known.has(w)) return w;
      }
      return null;
    }, { timeout: 10000 });
    const g = await geometry(menu);
    if (g.height < 3 * 15) throw new Error(`the tray menu is not three items high (${g.width}x${g.height})`);
    if (shot) await screenshot(shot);
    await sleep(200);
    const presses = Array(TRAY_MENU.indexOf(item) + 1).fill('Down');
    await xdotool('key', ...presses, 'Return');
    await waitFor('the menu to close', async () => !(await visibleWindows('', this.pid)).includes(menu), { timeout: 10000 });
  }

  /** Whether the main window is on the screen. */
  async shown() {
    return (await visibleWindows('^Orvane$', this.pid)).includes(this.window);
  }

  async bridge() {
    if (!this.bridgeReady) {
      this.bridgeReady = this.page.evaluate(installInPage);
    }
    return this.bridgeReady;
  }

  /** Calls the host over the wire: { ok, text } exactly as the reply carried them. */
  async call(name, payload = {}, { timeout = 30000 } = {}) {
    timeout = bound(timeout);
    await this.bridge();
    let timer;
    const timedOut = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no reply to ${name} within ${timeout} ms`)), timeout);
    });
    try {
      return await Promise.race([this.page.evaluate(invokeInPage, { name, payload }), timedOut]);
    } finally {
      clearTimeout(timer);
    }
  }

  /** Calls the host and gives the parsed answer; a refusal throws a BridgeError with its text. */
  async invoke(name, payload = {}, options) {
    const r = await this.call(name, payload, options);
    if (!r.ok) throw new BridgeError(r.text);
    return JSON.parse(r.text);
  }

  async listen(event) {
    return this.invoke('plugin:event|listen', { event });
  }

  /** What the tests' channel heard, in order: events, calls and replies. */
  async heard() {
    return this.page.evaluate(() => window.__e2e.log.slice());
  }

  async events(name) {
    const log = await this.heard();
    return log.filter((e) => e.kind === 'event' && (!name || e.name === name));
  }

  async waitForEvent(what, predicate, { timeout = 30000 } = {}) {
    return waitFor(what, async () => {
      const evs = await this.events();
      return evs.find(predicate) ?? null;
    }, { timeout, interval: 100 });
  }

  async screenshot(name) {
    return screenshot(name);
  }

  /** Closes the window as a window manager's close button does, and waits for the exit. */
  async close({ timeout = 60000 } = {}) {
    await run('python3', [path.join(here, 'xclose.py'), String(this.window)]);
    return this.waitExit({ timeout });
  }

  async waitExit({ timeout = 60000 } = {}) {
    timeout = bound(timeout);
    const res = await Promise.race([this.exit, sleep(timeout, null, { ref: false })]);
    if (!res) throw new Error(`the program did not end within ${timeout} ms`);
    await this.disconnect();
    return res;
  }

  async disconnect() {
    if (this.browser) {
      const b = this.browser;
      this.browser = null;
      await Promise.race([b.close().catch(() => {}), sleep(5000, null, { ref: false })]);
    }
  }

  /** Ends the program and everything it started, whatever state it is in. */
  async kill() {
    await this.disconnect();
    if (!this.exited) {
      try { process.kill(-this.pid, 'SIGKILL'); } catch { /* gone */ }
      await Promise.race([this.exit, sleep(10000, null, { ref: false })]);
    }
  }
}

/**
 * Starts the program. `home` keeps the profile (local storage) and settings between runs;
 * without it every start gets a new, empty home. Links handed to the system opener are
 * written, one a line, to `${home}/opened.txt`.
 */
/** The environment of the program started with `home`: its profile, settings and opener live there. */
function programEnv(home, extraEnv) {
  const fakeBin = path.join(home, 'fake-bin');
  fs.mkdirSync(fakeBin, { recursive: true });
  const opened = path.join(home, 'opened.txt');
  const opener = `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`;
  for (const tool of ['xdg-open', 'e2e-browser']) {
    fs.writeFileSync(path.join(fakeBin, tool), opener, { mode: 0o755 });
  }
  return {
    opened,
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, '.config'),
      XDG_DATA_HOME: path.join(home, '.local', 'share'),
      XDG_CACHE_HOME: path.join(home, '.cache'),
      PATH: `${fakeBin}:${process.env.PATH}`,
      BROWSER: path.join(fakeBin, 'e2e-browser'),
      ...extraEnv,
    },
  };
}

/** Starts the program with `home` and no DevTools, its output in the artifacts: { child, exit, log() }. */
export function spawnProgram({ home, extraEnv = {}, name = 'copy' }) {
  fs.mkdirSync(env.artifacts, { recursive: true });
  const logFile = path.join(env.artifacts, `${name}-${process.pid}-${++homeCounter}.log`);
  const out = fs.openSync(logFile, 'w');
  const child = spawn(env.program, [], {
    env: programEnv(home, extraEnv).env,
    cwd: home,
    detached: true,
    stdio: ['ignore', out, out],
  });
  fs.closeSync(out);
  recordPid(child.pid);
  const exit = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return { child, exit, log: () => fs.readFileSync(logFile, 'utf8') };
}

export async function launch({ home = freshHome(), extraEnv = {}, name = 'app' } = {}) {
  const port = await freePort();
  const { env: childEnv, opened } = programEnv(home, { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`, ...extraEnv });
  fs.mkdirSync(env.artifacts, { recursive: true });
  const logFile = path.join(env.artifacts, `${name}-${port}.log`);
  const out = fs.openSync(logFile, 'w');
  const child = spawn(env.program, [], {
    env: childEnv,
    cwd: home,
    detached: true, // its own process group, so a failed test can end all of it
    stdio: ['ignore', out, out],
  });
  fs.closeSync(out);
  recordPid(child.pid);
  const app = new App({ home, port, child, logFile });
  app.openedFile = opened;
  try {
    await app.connect();
  } catch (err) {
    await screenshot(`${name}-start-failed`);
    await app.kill();
    err.message += `\n--- program output ---\n${app.log()}`;
    throw err;
  }
  return app;
}

/** The stand-in server's StartParams for `args`. */
export function standinParams(args = []) {
  return { binaryPath: env.standin, args };
}

/**
 * Stores a first run in `home`: the stand-in as the executable, with a custom option
 * `--flood N` switched on (N numbered lines on standard output), a model and a free port,
 * so that the page's own START SERVER floods the console.
 */
export async function storeFloodingStandin(home, lines) {
  const port = await freePort();
  const app = await launch({ home, name: 'flood-setup' });
  await app.page.waitForFunction(() => localStorage.getItem('orvane_flags_matrix') !== null, null, { timeout: 30000 });
  await app.page.evaluate(({ binary, serverPort, count }) => {
    const flags = JSON.parse(localStorage.getItem('orvane_flags_matrix'));
    flags.unshift({ id: 'flood', flag: '--flood', name: 'Flood', category: 'server', type: 'number', description: 'Numbered lines on standard output.', defaultValue: count });
    localStorage.setItem('orvane_flags_matrix', JSON.stringify(flags));
    localStorage.setItem('orvane_binary_path', binary);
    localStorage.setItem('orvane_flag_values', JSON.stringify({ model: 'tiny.gguf', port: serverPort, flood: count }));
    localStorage.setItem('orvane_enabled_flags', JSON.stringify({ model: true, port: true, flood: true }));
  }, { binary: env.standin, serverPort: port, count: lines });
  await app.close();
}

/**
 * Starts the stand-in with `standinArgs` on a free port, stores the options `values` and
 * `enabled` (and the port) in `home`, starts the program there and opens the playground.
 * The page writes its settings once after its first display; the values are written after
 * that, so that it cannot overwrite them.
 */
export async function openPlayground({ home, label, standinArgs, values = {}, enabled = {} }) {
  const port = await freePort();
  const server = spawn(env.standin, ['--port', String(port), ...standinArgs], { stdio: ['ignore', 'ignore', 'pipe'] });
  await waitFor('the stand-in listening', async () => {
    try { return (await fetch(`http://127.0.0.1:${port}/health`)).ok; } catch { return false; }
  }, { timeout: 30000 });
  const setup = await launch({ home, name: `${label}-setup` });
  await setup.page.waitForFunction(() => localStorage.getItem('orvane_flags_matrix') !== null, null, { timeout: 30000 });
  await setup.page.evaluate(({ v, e }) => {
    localStorage.setItem('orvane_flag_values', JSON.stringify(v));
    localStorage.setItem('orvane_enabled_flags', JSON.stringify(e));
  }, { v: { host: '127.0.0.1', port, ...values }, e: { host: true, port: true, ...enabled } });
  await setup.close();
  const app = await launch({ home, name: label });
  await app.page.waitForFunction((s) => document.querySelector(s) !== null, '[data-testid="tab-playground"]', { timeout: 30000 });
  await app.page.click('[data-testid="tab-playground"]', { force: true });
  await app.page.waitForFunction((s) => document.querySelector(s) !== null, '[data-testid="chat-messages"]', { timeout: 30000 });
  return { app, server };
}
