// The chat playground in the real window against hostile answers: the stand-in server
// answers 10 MiB and 100 MiB of text, streamed and whole, and refuses with a 500 whose
// body is 10 MiB. For each, from the press of Send until the answer is over and a
// second later: the longest gap between frames, how long the answer took, and the
// program tree's resident memory at its highest. Baseline in the same run and window:
// an ordinary streamed answer of the stand-in (seven pieces). Figures only; nothing
// here passes or fails on time (the goal: no frame gap over 200 ms).
import { setTimeout as sleep } from 'node:timers/promises';
import { freshHome, openPlayground, waitFor } from '../tests/e2e/harness.mjs';
import { treeRssMiB } from './procstat.mjs';

const MiB = 1024 * 1024;
const SETTLE_MS = 1000;
const sel = (id) => `[data-testid="${id}"]`;
const fmt = (n) => Math.round(n).toLocaleString('en-US');

const SCENARIOS = [
  { label: 'ordinary streamed answer (baseline)', stream: true, prompt: 'Say hello.' },
  { label: '10 MiB streamed, 4 KiB pieces', stream: true, prompt: `standin: --answer-bytes ${10 * MiB} --piece-bytes 4096` },
  { label: '100 MiB streamed, 4 KiB pieces', stream: true, prompt: `standin: --answer-bytes ${100 * MiB} --piece-bytes 4096` },
  { label: '10 MiB streamed, 16-byte pieces', stream: true, prompt: `standin: --answer-bytes ${10 * MiB} --piece-bytes 16` },
  { label: '10 MiB whole', stream: false, prompt: `standin: --answer-bytes ${10 * MiB}` },
  { label: '100 MiB whole', stream: false, prompt: `standin: --answer-bytes ${100 * MiB}` },
  { label: '500 with a 10 MiB body', stream: true, prompt: `standin: --error-bytes ${10 * MiB}` },
];

// Runs in the page: keeps the longest gap between animation frames until told to stop.
function armFrames() {
  const m = { maxGap: 0, frames: 0, over200: 0, stop: false };
  window.__frames = m;
  let last = 0;
  const frame = (t) => {
    if (last) {
      const gap = t - last;
      m.frames += 1;
      if (gap > m.maxGap) m.maxGap = gap;
      if (gap > 200) m.over200 += 1;
    }
    last = t;
    if (!m.stop) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

async function setStreaming(page, on) {
  const now = await page.evaluate((s) => document.querySelector(s).getAttribute('aria-checked'), sel('chat-stream'));
  if ((now === 'true') !== on) await page.click(sel('chat-stream'), { force: true });
}

async function measure(app, scenario) {
  const { page } = app;
  await page.click(sel('chat-clear'), { force: true });
  await setStreaming(page, scenario.stream);
  await page.fill(sel('chat-input'), scenario.prompt, { force: true });
  await page.evaluate(armFrames);
  let peak = treeRssMiB(app.pid);
  const sampler = setInterval(() => { peak = Math.max(peak, treeRssMiB(app.pid)); }, 100);
  const t0 = Date.now();
  await page.click(sel('chat-send'), { force: true });
  await waitFor(`the end of "${scenario.label}"`, () => page.evaluate(({ input, answer }) =>
    document.querySelectorAll(answer).length > 0 && !document.querySelector(input).disabled,
  { input: sel('chat-input'), answer: sel('chat-answer') }), { timeout: 600000, interval: 50 });
  const seconds = (Date.now() - t0) / 1000;
  await sleep(SETTLE_MS);
  clearInterval(sampler);
  const frames = await page.evaluate(() => { window.__frames.stop = true; return window.__frames; });
  const kept = await page.evaluate((s) => [...document.querySelectorAll(s)].at(-1)?.textContent.length ?? 0, sel('chat-answer'));
  const cut = await page.evaluate((s) => document.querySelector(s) !== null, sel('chat-cut'));
  return { ...frames, seconds, peak, kept, cut };
}

async function main() {
  let app;
  let server;
  try {
    ({ app, server } = await openPlayground({ home: freshHome('bench-playground'), label: 'bench-playground', standinArgs: ['--token-ms', '20'] }));
    await sleep(2000);
    const idle = treeRssMiB(app.pid);

    console.log(`playground against hostile answers (program tree ${fmt(idle)} MiB before the first)`);
    let baseline = null;
    for (const scenario of SCENARIOS) {
      const r = await measure(app, scenario);
      baseline ??= r;
      console.log(
        `  ${scenario.label.padEnd(36)} longest frame gap ${r.maxGap.toFixed(1).padStart(7)} ms (${(r.maxGap / Math.max(1, baseline.maxGap)).toFixed(2)}x the baseline; ` +
          `over 200 ms: ${r.over200}), over in ${r.seconds.toFixed(2)} s, tree at most ${fmt(r.peak)} MiB (${(r.peak / idle).toFixed(2)}x idle), ` +
          `kept ${fmt(r.kept)} characters${r.cut ? ', said cut' : ''}`,
      );
    }
    await app.close();
  } finally {
    await app?.kill();
    server?.kill('SIGKILL');
  }
}

main().catch((err) => {
  console.error(`bench playground: ${err.stack ?? err}`);
  process.exit(1);
});
