// The header with many models found, measured in the real window: a home folder whose
// Models folder receives N empty .gguf files after start; a frame monitor is armed, a
// rescan brings them in, and the longest gap between requestAnimationFrame callbacks
// is kept from the frame in which the header first counts every model until 2 s later. Baseline in the same
// run: the same with 10 models. Figures only; nothing here passes or fails on time.
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch, freshHome, waitFor } from '../tests/e2e/harness.mjs';

const MANY = Number(process.env.MODELS ?? 10000);
const FEW = 10;

function addModels(home, count) {
  const folder = path.join(home, 'Models');
  fs.mkdirSync(folder, { recursive: true });
  for (let i = 0; i < count; i += 1) fs.writeFileSync(path.join(folder, `model-${String(i).padStart(6, '0')}.gguf`), '');
}

// Runs in the page before the rescan: the frame gaps from the frame in which the
// header first counts every model (that gap holds the answer's own work) onward.
function monitor(count) {
  const m = { answerGap: 0, maxGap: 0, frames: 0, gapsOver200: 0, loadMaxGap: 0, seen: false, stop: false };
  window.__models = m;
  const full = `(${count})`;
  let last = 0;
  const frame = (t) => {
    if (last) {
      const gap = t - last;
      if (!m.seen && document.querySelector('[data-testid="btn-vault"]')?.textContent.includes(full)) {
        m.seen = true;
        m.answerGap = gap;
      }
      if (m.seen) {
        m.frames++;
        if (gap > m.maxGap) m.maxGap = gap;
        if (gap > 200) m.gapsOver200++;
      } else if (gap > m.loadMaxGap) m.loadMaxGap = gap;
    }
    last = t;
    if (!m.stop) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

async function measure(count) {
  // The start-up scan finds no model; the models are added, the frame monitor armed, and a
  // rescan from the vault brings them all in one answer.
  const home = freshHome(`bench-models-${count}`);
  const app = await launch({ home, name: `bench-models-${count}` });
  try {
    await app.page.waitForFunction(() => document.querySelector('[data-testid="btn-vault"]')?.textContent.includes('(0)'), null, { timeout: 60000 });
    addModels(home, count);
    await app.page.evaluate(monitor, count);
    await app.page.keyboard.press('Control+Shift+S');
    await app.page.waitForFunction(() => document.querySelector('[data-testid="vault-rescan"]') !== null, null, { timeout: 60000 });
    const t0 = Date.now();
    await app.page.click('[data-testid="vault-rescan"]', { force: true });
    await waitFor(`the header to count ${count} models`, () => app.page.evaluate(
      (n) => document.querySelector('[data-testid="btn-vault"]')?.textContent.includes(`(${n})`), count),
    { timeout: 300000, interval: 100 });
    const answered = (Date.now() - t0) / 1000;
    await sleep(2000);
    const m = await app.page.evaluate(() => { window.__models.stop = true; return window.__models; });
    return { ...m, answered };
  } finally {
    await app.kill();
  }
}

async function main() {
  const few = await measure(FEW);
  const many = await measure(MANY);
  console.log(`model choice with many models: ${MANY} against ${FEW}`);
  for (const [label, r] of [[`${FEW} models (baseline)`, few], [`${MANY} models`, many]]) {
    console.log(`  ${label.padEnd(22)} frame with the answer ${r.answerGap.toFixed(1)} ms; after it: longest gap ${r.maxGap.toFixed(1)} ms over ${r.frames} frames, gaps over 200 ms: ${r.gapsOver200}; before it: longest gap ${r.loadMaxGap.toFixed(1)} ms; all counted ${r.answered.toFixed(2)} s after the rescan`);
  }
  console.log(`  ratio of longest gaps ${MANY}/${FEW}: ${(many.maxGap / Math.max(1, few.maxGap)).toFixed(2)}`);
  console.log(`  target: no stall over 200 ms (${many.gapsOver200 === 0 ? 'met' : 'not met'})`);
}

main().catch((err) => {
  console.error(`bench-models: ${err.stack ?? err}`);
  process.exit(1);
});
