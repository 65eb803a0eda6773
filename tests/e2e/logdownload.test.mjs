// "Download full log file" in the real window: the native save dialog with the
// suggested name, the file holding exactly the console's text (UTF-8, no byte-order
// mark), and downloads the page did not make refused.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch, xdotool, waitFor, screenshot, visibleWindows, watchMaps, standinParams } from './harness.mjs';

const sel = (id) => `[data-testid="${id}"]`;
const LOG_NAME = /^llama-server-log-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.txt$/;
const FLOOD = 300;
const WIDE = 'naïve café ✓ 日本語 😀';
const NEXT_NAME = 'made-by-the-page.txt';

async function keys(win, ...names) {
  await xdotool('windowfocus', '--sync', win);
  await sleep(200);
  await xdotool('key', '--clearmodifiers', ...names);
}

/** Windows of the program other than the main one that are on screen now. */
async function otherWindows(app) {
  return (await visibleWindows('.', app.pid)).filter((w) => w !== app.window);
}

describe('the console log download', () => {
  let app;
  let expected; // the file's text with every timestamp written as "T"

  before(async () => {
    app = await launch({ name: 'logdownload' });
    await app.bridge(); // the tests' channel hears every event from here on
    const server = await app.invoke('start_process', {
      params: standinParams(['--port', '0', '--emit-stdout', `${WIDE}\\n`, '--flood', String(FLOOD)]),
    });
    assert.equal(server.success, true, JSON.stringify(server));
    const lines = await waitFor('the flood to arrive', async () => {
      const logs = await app.events('orvane:log');
      // The flood on standard output and the start-up lines on standard error, all of them.
      const done = logs.some((e) => e.payload.text.startsWith('FLOOD-END')) &&
        logs.some((e) => e.payload.text.includes('all slots are idle'));
      return done ? logs : null;
    });
    assert.ok(lines.length > FLOOD, `${lines.length} lines`);
    expected = lines.map((e) => `[T] [${e.payload.type.toUpperCase()}] ${e.payload.text}`).join('\n');
    await app.page.keyboard.press('F2');
    // The list draws only the rows near its view; it states how many it holds.
    await app.page.waitForFunction((n) => document.querySelector('[data-testid="console-rows"]')?.dataset.total === String(n),
      lines.length, { timeout: 30000 });
  });
  after(async () => { await app?.kill(); });

  test('a download the page did not make is refused: no dialog, no file', async () => {
    // Then one the page makes: its dialog shows that the first was dealt with, and a
    // dialog for the first would have been mapped before it.
    const maps = await watchMaps();
    let dialog;
    let shown;
    try {
      await app.page.evaluate((name) => {
        for (const [href, download] of [
          ['data:text/plain;charset=utf-8,not%20from%20the%20console', 'other.txt'],
          [URL.createObjectURL(new Blob(['from the page'], { type: 'text/plain' })), name],
        ]) {
          const a = document.createElement('a');
          a.href = href;
          a.download = download;
          document.body.appendChild(a);
          a.click();
          a.remove();
        }
      }, NEXT_NAME);
      const shownSoFar = () => maps.mapped().filter((m) => m.type !== 'TOOLTIP');
      dialog = await app.dialog('^Save File$');
      await keys(dialog, 'Escape');
      await waitFor('the dialog to close', async () => {
        if (shownSoFar().length > 1) {
          throw Object.assign(new Error(`a second window was shown: ${JSON.stringify(shownSoFar())}`), { fatal: true });
        }
        return !(await otherWindows(app)).includes(dialog);
      });
      shown = shownSoFar();
    } finally {
      maps.stop();
    }
    assert.deepEqual(shown.map((m) => m.window), [dialog], `one save dialog, the page's: ${JSON.stringify(shown)}`);
    assert.deepEqual(await otherWindows(app), [], 'no other save dialog is open');
    assert.equal(fs.readdirSync(app.home).some((n) => n.includes('other') || n.includes(NEXT_NAME)), false);
  });

  test('saves the whole log under the suggested name, byte for byte', async () => {
    const before = new Set(fs.readdirSync(app.home));
    await app.page.click(sel('console-download'), { force: true });
    const dialog = await app.dialog('^Save File$');
    await screenshot('logdownload-dialog');
    // Accepted as it stands: the suggested name in the home folder.
    await keys(dialog, 'Return');
    const name = await waitFor('the log file', () =>
      fs.readdirSync(app.home).find((n) => !before.has(n) && LOG_NAME.test(n)) ?? null, { timeout: 30000 });
    const bytes = await waitFor('the whole file', () => {
      const b = fs.readFileSync(path.join(app.home, name));
      return b.length > 0 ? b : null;
    });
    assert.notDeepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'no byte-order mark');
    const text = bytes.toString('utf8');
    assert.deepEqual(Buffer.from(text, 'utf8'), bytes, 'valid UTF-8');
    const stamps = text.match(/^\[[^\]\n]*\](?= \[(?:STDOUT|STDERR|SYSTEM)\] )/gm);
    assert.ok(stamps.every((s) => /\d{1,2}:\d\d:\d\d/.test(s)), `timestamps: ${stamps.slice(0, 3)}`);
    assert.equal(text.replace(/^\[[^\]\n]*\](?= \[(?:STDOUT|STDERR|SYSTEM)\] )/gm, '[T]'), expected);
    assert.ok(text.includes(WIDE));
    const leftovers = fs.readdirSync(app.home).filter((n) => !before.has(n) && n !== name && !n.startsWith('.'));
    assert.deepEqual(leftovers, [], 'nothing else is left beside it');
  });
});
