// The log flood, measured in the real window: the stand-in server writes N numbered
// lines on standard output; a listener in the page counts them until the end marker.
// Baseline in the same run: `cat` of the same lines through a pipe. Also measured: the
// longest gap between requestAnimationFrame callbacks during the flood (a stall of the
// page's thread). Figures only; nothing here passes or fails on time.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, env, standinParams, waitFor } from '../tests/e2e/harness.mjs';

const LINES = Number(process.env.FLOOD_LINES ?? 1000000);
const END = 'FLOOD-END\n';

/** The stand-in's flood written to a file, to feed `cat`. */
async function floodFile(file) {
  const out = fs.openSync(file, 'w');
  const child = spawn(env.standin, ['--port', '0', '--flood', String(LINES)],
    { stdio: ['ignore', out, 'ignore'] });
  fs.closeSync(out);
  await waitFor('the flood file', () => {
    const size = fs.statSync(file).size;
    if (size < END.length) return false;
    const fd = fs.openSync(file, 'r');
    const tail = Buffer.alloc(END.length);
    fs.readSync(fd, tail, 0, END.length, size - END.length);
    fs.closeSync(fd);
    return tail.toString() === END;
  }, { timeout: 120000, interval: 50 });
  child.kill('SIGKILL');
}

/** Seconds `cat FILE | wc -l` takes, and the line count it saw. */
function catThroughPipe(file) {
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    const sh = spawn('sh', ['-c', 'cat "$1" | wc -l', 'sh', file], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    sh.stdout.on('data', (d) => { out += d; });
    sh.on('error', reject);
    sh.on('exit', () => resolve({
      seconds: Number(process.hrtime.bigint() - t0) / 1e9,
      lines: Number(out.trim()),
    }));
  });
}

// Runs in the page: a listener that counts the flood's stdout lines, checks their
// numbers, and a requestAnimationFrame loop that keeps the longest gap.
function armInPage(lines) {
  const s = window.__e2e;
  s.quiet = true;
  const b = {
    count: 0, expected: 1, broken: null, done: false, events: 0, batches: 0,
    t0: 0, tFirst: 0, tEnd: 0, maxGap: 0, frames: 0, gaps: [], handlerMs: 0, handlerMax: 0,
  };
  s.bench = b;
  s.host.events.connect((batch) => {
    const h0 = performance.now();
    b.batches++;
    for (const [name, payload] of batch) {
      b.events++;
      if (name !== 'orvane:log' || payload.type !== 'stdout' || b.done) continue;
      if (b.count === 0) b.tFirst = performance.now();
      const text = payload.text;
      if (text === 'FLOOD-END\n') {
        b.done = true;
        b.tEnd = performance.now();
        continue;
      }
      b.count++;
      if (b.broken === null && text !== `flood line ${b.expected}\n`) {
        b.broken = `line ${b.count} is ${JSON.stringify(text.slice(0, 60))}, wanted flood line ${b.expected}`;
      }
      b.expected++;
    }
    const spent = performance.now() - h0;
    if (!b.done || b.tEnd >= h0) {
      b.handlerMs += spent;
      if (spent > b.handlerMax) b.handlerMax = spent;
    }
  });
  let last = 0;
  const frame = (t) => {
    if (last && b.t0 && !b.done) {
      const gap = t - last;
      b.frames++;
      if (gap > b.maxGap) b.maxGap = gap;
      if (gap > 50) b.gaps.push(Math.round(gap));
    }
    last = t;
    if (!b.done) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  return lines;
}

// Runs in the page: the same frame measurement with nothing flowing, as the baseline of
// what this display gives at all.
function idleFrames(ms) {
  return new Promise((resolve) => {
    let last = 0;
    let maxGap = 0;
    let frames = 0;
    const end = performance.now() + ms;
    const frame = (t) => {
      if (last) { frames++; maxGap = Math.max(maxGap, t - last); }
      last = t;
      if (t < end) requestAnimationFrame(frame);
      else resolve({ maxGap, frames });
    };
    requestAnimationFrame(frame);
  });
}

const fmt = (n) => Math.round(n).toLocaleString('en-US');

async function main() {
  const work = fs.mkdtempSync(path.join(env.tmp, 'flood-'));
  const file = path.join(work, 'flood.txt');
  await floodFile(file);
  const cat = await catThroughPipe(file);

  const app = await launch({ name: 'bench-logflood' });
  try {
    await app.listen('orvane:log');
    const idle = await app.page.evaluate(idleFrames, 3000);
    await app.page.evaluate(armInPage, LINES);
    const started = await app.page.evaluate(({ params }) => {
      window.__e2e.bench.t0 = performance.now();
      const s = window.__e2e;
      return new Promise((resolve) => {
        const id = s.nextId++;
        s.pending.set(id, resolve);
        s.host.invoke(id, 'start_process', JSON.stringify({ params }));
      });
    }, { params: standinParams(['--port', '0', '--flood', String(LINES)]) });
    if (!started.ok || !JSON.parse(started.text).success) {
      throw new Error(`start_process failed: ${started.text}`);
    }
    const b = await waitFor('the end marker in the page', async () => {
      const now = await app.page.evaluate(() => window.__e2e.bench);
      return now.done ? now : null;
    }, { timeout: 900000, interval: 250 });
    await app.invoke('stop_process');

    const seconds = (b.tEnd - b.t0) / 1000;
    const pageRate = (b.count + 1) / seconds;
    const catRate = (cat.lines) / cat.seconds;
    const lost = LINES - b.count;
    console.log(`log flood: ${fmt(LINES)} lines + end marker`);
    console.log(`  cat | wc -l (baseline):     ${cat.seconds.toFixed(3)} s  ${fmt(catRate)} lines/s  (${fmt(cat.lines)} lines)`);
    console.log(`  pipe -> page listener:      ${seconds.toFixed(3)} s  ${fmt(pageRate)} lines/s  (start call to end marker; first line after ${((b.tFirst - b.t0) / 1000).toFixed(3)} s)`);
    console.log(`  ratio page / cat:           ${(pageRate / catRate).toFixed(4)}`);
    console.log(`  lines received:             ${fmt(b.count)}  lost: ${fmt(lost)}  order: ${b.broken ?? 'intact'}`);
    console.log(`  batches:                    ${fmt(b.batches)}  (${fmt(b.events / Math.max(1, b.batches))} events per batch)`);
    console.log(`  page listener's own time:   ${fmt(b.handlerMs)} ms of ${fmt(b.tEnd - b.t0)} ms (longest batch ${b.handlerMax.toFixed(1)} ms)`);
    console.log(`  longest frame gap:          ${b.maxGap.toFixed(1)} ms over ${fmt(b.frames)} frames; gaps over 50 ms: ${b.gaps.length}${b.gaps.length ? ` (${b.gaps.slice(0, 10).join(', ')}${b.gaps.length > 10 ? ', ...' : ''})` : ''}`);
    console.log(`  idle baseline (3 s, no flood): longest frame gap ${idle.maxGap.toFixed(1)} ms over ${fmt(idle.frames)} frames`);
    console.log(`  target: >= 200,000 lines/s (${pageRate >= 200000 ? 'met' : 'not met'}), no line lost (${lost === 0 && !b.broken ? 'met' : 'NOT met'}), no stall over 50 ms (${b.maxGap <= 50 ? 'met' : 'not met'})`);
    const exit = await app.close();
    if (exit.code !== 0) console.log(`  note: the program ended with ${JSON.stringify(exit)}`);
  } finally {
    await app.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((err) => {
  console.error(`bench-logflood: ${err.stack ?? err}`);
  process.exit(1);
});
