// The program in the real window, against baselines measured in the same run and on the
// same display:
//   - start-up: start to first contentful paint, and resident memory of the whole tree
//     once idle, against the bare Qt web view of bench/bare/ (median of RUNS pairs);
//   - idle CPU of the program tree and its display server with no server, and with a
//     server started from START SERVER and quiet;
//   - a flood of FLOOD_LINES lines from the stand-in, started through the page's own
//     START SERVER with the console shown and auto-scroll on, until the console shows
//     its last line: the line rate against the stand-in writing into a pipe read by
//     `cat`, and the longest gap between frames.
// Figures only; nothing here passes or fails on time. The machine may be shared: read
// the ratios, which compare runs made minutes apart on the same display.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch, freshHome, freePort, waitFor, env, root, storeFloodingStandin } from '../tests/e2e/harness.mjs';
import { cpuOver, displayServerPid, treeRssMiB } from './procstat.mjs';
import { createRequire } from 'node:module';

const { chromium } = createRequire(path.join(root, 'page', 'package.json'))('playwright-core');

const LINES = Number(process.env.FLOOD_LINES ?? 1000000);
const IDLE_MS = Number(process.env.IDLE_SECONDS ?? 60) * 1000;
const RUNS = Number(process.env.RUNS ?? 5);
const SETTLE_MS = 5000;
const bare = path.join(process.env.E2E_BUILD ?? '', 'bench', 'bench_bare_view');
const sel = (id) => `[data-testid="${id}"]`;
const fmt = (n) => Math.round(n).toLocaleString('en-US');
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ratio = (a, b) => (b > 0 ? `${(a / b).toFixed(2)}x` : 'n/a');

/** Milliseconds from `t0` (epoch ms) to the page's first contentful paint. */
async function firstPaint(page, t0) {
  const at = await page.waitForFunction(() => {
    const fcp = performance.getEntriesByName('first-contentful-paint')[0];
    return fcp ? performance.timeOrigin + fcp.startTime : null;
  }, null, { timeout: 60000, polling: 50 });
  return (await at.jsonValue()) - t0;
}

/** The bare web view: start to first paint, and the tree's memory once settled. */
async function bareRun() {
  const port = await freePort();
  const home = freshHome('bare');
  const t0 = Date.now();
  const child = spawn(bare, [], {
    env: { ...process.env, HOME: home, XDG_CACHE_HOME: path.join(home, '.cache'), XDG_DATA_HOME: path.join(home, '.local', 'share'), QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` },
    detached: true, stdio: 'ignore',
  });
  fs.appendFileSync(path.join(env.tmp, 'pids'), `${child.pid}\n`);
  let browser;
  try {
    await waitFor('the bare view\'s DevTools', async () => (await fetch(`http://127.0.0.1:${port}/json/version`)).ok, { timeout: 60000, interval: 50 });
    browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
    const page = await waitFor('the bare page', () => browser.contexts().flatMap((c) => c.pages()).find((p) => p.url().startsWith('bare://')) ?? null, { timeout: 60000, interval: 50 });
    const paint = await firstPaint(page, t0);
    await sleep(SETTLE_MS);
    return { paint, rss: treeRssMiB(child.pid), pid: child.pid, browser, child };
  } catch (err) {
    try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ }
    throw err;
  }
}

async function endBare(run) {
  await Promise.race([run.browser?.close().catch(() => {}), sleep(3000)]);
  try { process.kill(-run.pid, 'SIGKILL'); } catch { /* gone */ }
  await new Promise((r) => (run.child.exitCode !== null || run.child.signalCode ? r() : run.child.once('exit', r)));
}

/** Orvane: start to first paint, and the tree's memory once settled. */
async function orvaneRun(home) {
  const t0 = Date.now();
  const app = await launch({ home, name: 'bench-window' });
  const paint = await firstPaint(app.page, t0);
  await sleep(SETTLE_MS);
  return { app, paint, rss: treeRssMiB(app.pid) };
}

/** The stand-in writing N lines into a pipe read by `cat`: seconds until the end marker comes out. */
function catBaseline() {
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    const standin = spawn(env.standin, ['--port', '0', '--flood', String(LINES)], { stdio: ['ignore', 'pipe', 'ignore'] });
    const cat = spawn('cat', [], { stdio: [standin.stdout, 'pipe', 'ignore'] });
    let tail = '';
    let lines = 0;
    cat.stdout.on('data', (chunk) => {
      const text = tail + chunk.toString('latin1');
      for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) lines += 1;
      if (text.includes('FLOOD-END\n')) {
        const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
        standin.kill('SIGKILL');
        cat.kill('SIGKILL');
        resolve({ seconds, lines });
      }
      tail = text.slice(-16);
    });
    cat.on('error', reject);
    standin.on('error', reject);
  });
}

// Runs in the page: a frame loop that keeps the longest gap and watches the console
// until its last drawn row is the flood's end marker, in view.
function watchFlood(s) {
  const b = { t0: performance.now(), tEnd: 0, maxGap: 0, frames: 0, gaps: [], done: false, tail: [] };
  window.__flood = b;
  let last = 0;
  const frame = (t) => {
    if (last) {
      const gap = t - last;
      b.frames++;
      if (gap > b.maxGap) b.maxGap = gap;
      if (gap > 50) b.gaps.push(Math.round(gap));
    }
    last = t;
    const list = document.querySelector(s.list);
    if (list) {
      const rows = list.querySelectorAll(s.row);
      for (let i = rows.length - 1; i >= Math.max(0, rows.length - 12); i -= 1) {
        if (rows[i].textContent === 'FLOOD-END\n') {
          const box = list.getBoundingClientRect();
          const r = rows[i].getBoundingClientRect();
          if (r.bottom <= box.bottom + 1 && r.top >= box.top - 1) {
            b.done = true;
            b.tEnd = performance.now();
            b.tail = [...rows].slice(Math.max(0, i - 30), i + 1).map((row) => row.textContent);
          }
          break;
        }
      }
    }
    if (!b.done) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

/** The last drawn rows before the end marker must be the flood's last lines, in order. */
function tailOrder(tail) {
  const lines = tail.slice(0, -1);
  for (let k = 0; k < lines.length; k += 1) {
    const want = `flood line ${LINES - lines.length + 1 + k}\n`;
    if (lines[k] !== want) return `row ${k} of the last ${lines.length} is ${JSON.stringify(lines[k])}, wanted ${JSON.stringify(want)}`;
  }
  return 'intact';
}

async function main() {
  const x = displayServerPid();
  const withX = x ? [x] : [];
  console.log(`window: display server ${x ? `pid ${x} counted` : 'not found (not counted)'}; idle spans ${IDLE_MS / 1000} s; ${RUNS} start-up pairs`);

  // Start-up, in pairs so that both sides see the same load.
  const paints = { bare: [], orvane: [] };
  const rss = { bare: [], orvane: [] };
  const startHome = freshHome('bench-start');
  let bareIdle = null;
  for (let i = 0; i < RUNS; i += 1) {
    const b = await bareRun();
    if (i === 0) bareIdle = await cpuOver(b.pid, IDLE_MS, withX);
    paints.bare.push(b.paint);
    rss.bare.push(b.rss);
    await endBare(b);
    const o = await orvaneRun(startHome);
    paints.orvane.push(o.paint);
    rss.orvane.push(o.rss);
    await o.app.kill();
  }
  const fcpB = median(paints.bare);
  const fcpO = median(paints.orvane);
  const rssB = median(rss.bare);
  const rssO = median(rss.orvane);
  console.log(`  first contentful paint (from start): orvane ${fmt(fcpO)} ms, bare view ${fmt(fcpB)} ms, ratio ${ratio(fcpO, fcpB)} (goal <= 1.3x)`);
  console.log(`  resident memory of the tree, idle:   orvane ${fmt(rssO)} MiB, bare view ${fmt(rssB)} MiB, ratio ${ratio(rssO, rssB)} (goal <= 1.1x)`);
  console.log(`  bare view idle CPU:                   ${bareIdle.perMinute.toFixed(2)} CPU-s per minute (${bareIdle.percentOfCore.toFixed(2)} % of a core)`);

  // The flood and the idle figures, through the page's own controls.
  const home = freshHome('bench-flood');
  await storeFloodingStandin(home, LINES);
  const cat = await catBaseline();
  const app = await launch({ home, name: 'bench-window' });
  try {
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('btn-server'), { timeout: 30000 });
    await sleep(SETTLE_MS);
    const startCdp = await app.page.context().newCDPSession(app.page);
    await startCdp.send('HeapProfiler.collectGarbage');
    const heapStart = (await startCdp.send('Runtime.getHeapUsage')).usedSize / 1048576;
    await startCdp.send('Performance.enable');
    const layouts = async () => (await startCdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'LayoutCount')?.value ?? 0;
    const layouts0 = await layouts();
    const idleNone = await cpuOver(app.pid, IDLE_MS, withX);
    const layoutsNone = (await layouts()) - layouts0;

    // START SERVER shows the console; the watch starts with the click.
    await app.page.evaluate(watchFlood, { list: sel('console-list'), row: sel('log-row') });
    await app.page.click(sel('btn-server'), { force: true });
    const b = await waitFor('the end marker in view', async () => {
      const now = await app.page.evaluate(() => window.__flood);
      return now.done ? now : null;
    }, { timeout: 900000, interval: 250 });
    const seconds = (b.tEnd - b.t0) / 1000;
    // The page's script memory: before any line, after the flood, and after Clear.
    const cdp = await app.page.context().newCDPSession(app.page);
    const heap = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      return (await cdp.send('Runtime.getHeapUsage')).usedSize / 1048576;
    };
    const heapFlood = await heap();
    await app.page.click(sel('console-clear'), { force: true });
    await sleep(500);
    const heapCleared = await heap();
    const rate = (LINES + 1) / seconds;
    const catRate = cat.lines / cat.seconds;

    await sleep(SETTLE_MS);
    const layouts1 = await layouts();
    const idleServer = await cpuOver(app.pid, IDLE_MS, withX);
    const layoutsServer = (await layouts()) - layouts1;
    const rssRunning = treeRssMiB(app.pid);

    console.log(`  idle CPU, no server:                  ${idleNone.perMinute.toFixed(2)} CPU-s per minute (${idleNone.percentOfCore.toFixed(2)} % of a core; goal <= 1 %), ${ratio(idleNone.cpu, bareIdle.cpu)} the bare view; ${layoutsNone} page layouts (changed system figures)`);
    console.log(`  idle CPU, quiet server from START:    ${idleServer.perMinute.toFixed(2)} CPU-s per minute (${idleServer.percentOfCore.toFixed(2)} % of a core; goal <= 1 %), ${ratio(idleServer.cpu, bareIdle.cpu)} the bare view; ${layoutsServer} page layouts`);
    console.log(`log flood: ${fmt(LINES)} lines + end marker, console shown, auto-scroll on`);
    console.log(`  stand-in | cat (baseline):           ${cat.seconds.toFixed(3)} s  ${fmt(catRate)} lines/s`);
    console.log(`  START SERVER -> last line in view:    ${seconds.toFixed(3)} s  ${fmt(rate)} lines/s (goal >= 200,000), ${(catRate / rate).toFixed(1)}x slower than cat`);
    console.log(`  longest frame gap:                    ${b.maxGap.toFixed(1)} ms over ${fmt(b.frames)} frames (goal <= 50 ms); gaps over 50 ms: ${b.gaps.length}${b.gaps.length ? ` (${b.gaps.slice(0, 10).join(', ')}${b.gaps.length > 10 ? ', ...' : ''})` : ''}`);
    console.log(`  order of the last rows drawn:         ${tailOrder(b.tail)}`);
    console.log(`  resident memory after the flood:      ${fmt(rssRunning)} MiB (tree)`);
    console.log(`  page script heap: at start ${heapStart.toFixed(1)} MiB, after the flood ${heapFlood.toFixed(1)} MiB, after Clear ${heapCleared.toFixed(1)} MiB (${(heapCleared - heapStart).toFixed(1)} MiB above the start; goal <= 20)`);
    await app.page.click(sel('btn-server'), { force: true });
    await app.close();
  } finally {
    await app.kill();
  }
}

main().catch((err) => {
  console.error(`bench window: ${err.stack ?? err}`);
  process.exit(1);
});
