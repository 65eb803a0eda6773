// How soon a changed setting is on disk, in the real window: the time from the page taking
// a typed value to the host's settings file holding it, against one call's round trip
// through the same channel (is_running from the page), measured in the same run.
// Figures only; nothing here passes or fails on time.
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch, freshHome } from '../tests/e2e/harness.mjs';

const SAMPLES = Number(process.env.SAMPLES ?? 40);
const ALIAS = '[data-flag-id="alias"] [data-testid="text-field"]';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const max = (xs) => Math.max(...xs);

function aliasOnDisk(file) {
  try {
    return JSON.parse(JSON.parse(fs.readFileSync(file, 'utf8')).orvane_flag_values ?? '{}').alias;
  } catch {
    return undefined; // not there yet, or being replaced
  }
}

const home = freshHome('bench-settings');
const app = await launch({ home, name: 'bench-settings' });
try {
  await app.page.waitForFunction((s) => document.querySelector(s) !== null, ALIAS, { timeout: 60000 });
  await app.bridge();
  const file = path.join(home, '.local', 'share', 'Tessaly', 'Orvane', 'settings.json');
  const toDisk = [];
  const roundTrip = [];
  for (let i = 0; i < SAMPLES; i += 1) {
    const value = `bench-${i}`;
    // Typed into the field as the keyboard would; the clock starts when the page has it.
    const started = await app.page.evaluate(({ s, v }) => {
      const input = document.querySelector(s);
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, v);
      input.dispatchEvent(new Event('input', { bubbles: true }));
      return Date.now();
    }, { s: ALIAS, v: value });
    while (aliasOnDisk(file) !== value) await sleep(1);
    toDisk.push(Date.now() - started);
    roundTrip.push(await app.page.evaluate(() => new Promise((resolve) => {
      const t0 = performance.now();
      const id = window.__e2e.nextId++;
      window.__e2e.pending.set(id, () => resolve(performance.now() - t0));
      window.__e2e.host.invoke(id, 'is_running', '{}');
    })));
    await sleep(50);
  }
  const ratio = (a, b) => (b > 0 ? `${(a / b).toFixed(1)}x` : 'n/a');
  console.log(`settings: change to disk, median ${median(toDisk).toFixed(1)} ms, longest ${max(toDisk).toFixed(1)} ms (${SAMPLES} changes)`);
  console.log(`settings: one call's round trip, median ${median(roundTrip).toFixed(1)} ms`);
  console.log(`settings: change to disk / round trip: median ${ratio(median(toDisk), median(roundTrip))}`);
} finally {
  await app.kill();
}
