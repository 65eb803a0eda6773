// The command preview bar in the real window, on a first run: the line it shows, the
// copy to the system clipboard, the exports through the native save dialog, and the
// box's hidden state kept across a restart.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch, freshHome, run, xdotool, waitFor, screenshot, visibleWindows } from './harness.mjs';

// On Linux the program named while none is chosen is the Linux one.
const FIRST_RUN_LINE = 'llama-server --n-gpu-layers 99 --flash-attn on --ctx-size 8192 --batch-size 2048 ' +
  '--ubatch-size 512 --cont-batching --host 127.0.0.1 --port 8080 --parallel 1 --temp 0.7 --min-p 0.05';

const FIRST_RUN_SCRIPT = '#!/bin/bash\n# llama.cpp Bash Launcher\necho "Starting llama.cpp..."\n' +
  `"llama-server" ${FIRST_RUN_LINE.slice('llama-server '.length)}\n`;

const FIRST_RUN_VALUES = {
  n_gpu_layers: 99, flash_attn: 'on', cont_batching: true, ctx_size: 8192, batch_size: 2048,
  ubatch_size: 512, host: '127.0.0.1', port: 8080, parallel: 1, temp: 0.7, min_p: 0.05,
};

const sel = (id) => `[data-testid="${id}"]`;

/** The system clipboard's text, or null while nobody holds it. */
async function clipboard() {
  const r = await run('xclip', ['-o', '-selection', 'clipboard'], { allowFail: true, timeout: 10000 });
  return r.code === 0 ? r.stdout : null;
}

async function keys(win, ...names) {
  await xdotool('windowfocus', '--sync', win);
  await sleep(200);
  await xdotool('key', '--clearmodifiers', ...names);
}

async function waitGone(app, win) {
  await waitFor(`window ${win} to close`, async () =>
    !(await visibleWindows('.', app.pid)).includes(win), { timeout: 20000 });
}

/** The text of a file once it is there (the save answers the page, not the test). */
function waitForFile(file) {
  return waitFor(`the file ${file}`, () => fs.existsSync(file) && fs.readFileSync(file), { timeout: 30000 });
}

async function mounted(app) {
  // waitForSelector leans on checkVisibility, which this Chromium lacks.
  await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('commandbar-copy'),
    { timeout: 30000 });
}

describe('the command preview bar on a first run', () => {
  let app;
  let home;
  let outDir;

  before(async () => {
    const probe = await run('sh', ['-c', 'command -v xclip'], { allowFail: true });
    assert.equal(probe.code, 0, 'xclip is needed to read the clipboard (scripts/setup.sh --test installs it)');
    home = freshHome('commandbar');
    outDir = path.join(home, 'exports');
    fs.mkdirSync(outDir);
    app = await launch({ home, name: 'commandbar' });
    await mounted(app);
  });
  after(async () => { await app?.kill(); });

  test('the command box shows the first-run line', async () => {
    const box = await app.page.textContent(sel('commandbar-box'));
    assert.equal(box.replace(/^\s*❯\s*/, '').replace(/\s+/g, ' ').trim(), FIRST_RUN_LINE);
    assert.equal(await app.page.textContent(sel('commandbar-prompt')), '❯ ');
    assert.equal(await app.page.textContent(sel('commandbar-count')), '11 active flags');
    await screenshot('commandbar-first-run');
  });

  test('"Copy Command" puts exactly the line on the clipboard and reads "Copied!"', async () => {
    // The label goes back after a short while: watch for it rather than race it.
    await app.page.evaluate((s) => {
      const button = document.querySelector(s);
      window.__e2eLabels = [button.textContent];
      new MutationObserver(() => window.__e2eLabels.push(button.textContent))
        .observe(button, { subtree: true, childList: true, characterData: true });
      // Only watched, so that a failure can say what the page's write was told.
      window.__e2eWrites = [];
      const write = navigator.clipboard.writeText.bind(navigator.clipboard);
      navigator.clipboard.writeText = (text) => write(text).then(
        (v) => { window.__e2eWrites.push('written'); return v; },
        (err) => { window.__e2eWrites.push(`${err.name}: ${err.message}`); throw err; });
    }, sel('commandbar-copy'));
    // A real pointer click: the page's clipboard write needs a user gesture.
    await app.page.click(sel('commandbar-copy'), { force: true });
    const copied = await waitFor('the line on the clipboard',
      async () => ((await clipboard()) === FIRST_RUN_LINE ? true : null), { timeout: 20000 })
      .catch(async (err) => {
        const writes = await app.page.evaluate(() => window.__e2eWrites);
        err.message += `; the clipboard holds ${JSON.stringify(await clipboard())}; the page's write: ${JSON.stringify(writes)}`;
        throw err;
      });
    assert.equal(copied, true);
    const labels = await waitFor('the label to show "Copied!" and come back', async () => {
      const seen = await app.page.evaluate(() => window.__e2eLabels.slice());
      return seen.includes('Copied!') && seen.at(-1) === 'Copy Command' ? seen : null;
    }, { timeout: 20000 });
    assert.equal(labels[0], 'Copy Command');
  });

  test('".SH" saves the launcher through the native dialog with the exact bytes', async () => {
    const target = path.join(outDir, 'first run.sh');
    await app.page.click(sel('commandbar-export-sh'), { force: true });
    const dialog = await app.dialog('^Save File$');
    await screenshot('commandbar-save-sh-dialog');
    // The file name field has the keyboard: copy its text to see what it suggests.
    await keys(dialog, 'ctrl+a', 'ctrl+c');
    const suggested = await waitFor('the suggested name on the clipboard', async () => {
      const text = await clipboard();
      return text !== null && text !== FIRST_RUN_LINE ? text : null;
    }, { timeout: 10000 });
    assert.equal(suggested, 'run_orvane.sh');
    await keys(dialog, 'ctrl+a');
    await xdotool('type', '--delay', '20', target);
    await sleep(300);
    await screenshot('commandbar-save-sh-typed');
    await keys(dialog, 'Return');
    await waitGone(app, dialog);
    const bytes = await waitForFile(target);
    assert.equal(bytes.toString('utf8'), FIRST_RUN_SCRIPT);
    assert.deepEqual(bytes, Buffer.from(FIRST_RUN_SCRIPT, 'utf8'));
    assert.deepEqual(fs.readdirSync(outDir), ['first run.sh'], 'nothing else is left in the folder');
    assert.equal(fs.statSync(target).mode & 0o777, 0o700, 'the launcher runs as it is, for its owner alone');
    // Started by its path, as ./run_orvane.sh is: it runs (the server it names is not here).
    const ran = await run(target, [], { allowFail: true });
    assert.equal(ran.stdout, 'Starting llama.cpp...\n', ran.stderr);
  });

  test('"JSON" saves the first-run profile under the suggested name', async () => {
    const startedAt = Date.now();
    await app.page.click(sel('commandbar-export-json'), { force: true });
    const dialog = await app.dialog('^Save File$');
    // Accept the suggestion as it stands: it names run_orvane.json in the home folder.
    await keys(dialog, 'Return');
    await waitGone(app, dialog);
    const text = (await waitForFile(path.join(home, 'run_orvane.json'))).toString('utf8');
    assert.equal(fs.statSync(path.join(home, 'run_orvane.json')).mode & 0o777, 0o600, 'a profile is its owner\'s alone, and no program');
    const profile = JSON.parse(text);
    assert.deepEqual(Object.keys(profile), ['binaryPath', 'flagValues', 'enabledFlags', 'timestamp']);
    assert.equal(text, JSON.stringify(profile, null, 2), 'two-space indent, LF, nothing around it');
    assert.equal(profile.binaryPath, '');
    assert.deepEqual(profile.flagValues, FIRST_RUN_VALUES);
    const ids = Object.keys(FIRST_RUN_VALUES);
    assert.deepEqual(Object.keys(profile.enabledFlags).sort(), [...ids].sort());
    assert.ok(Object.values(profile.enabledFlags).every((on) => on === true));
    assert.match(profile.timestamp, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    const at = Date.parse(profile.timestamp);
    assert.ok(at >= startedAt - 1000 && at <= Date.now() + 1000, profile.timestamp);
  });

  test('the hidden command box stays hidden after a restart', async () => {
    await app.page.click(sel('commandbar-toggle'), { force: true });
    await app.page.waitForFunction((s) => document.querySelector(s) === null, sel('commandbar-box'),
      { timeout: 10000 });
    assert.equal(await app.page.getAttribute(sel('commandbar-toggle'), 'aria-expanded'), 'false');
    await waitFor('the hidden state to be stored', () =>
      app.page.evaluate(() => localStorage.getItem('orvane_show_command_bar') === 'false'), { timeout: 10000 });
    await screenshot('commandbar-hidden');
    assert.deepEqual(await app.close(), { code: 0, signal: null });

    app = await launch({ home, name: 'commandbar-again' });
    await mounted(app);
    await screenshot('commandbar-hidden-after-restart');
    assert.equal(await app.page.$(sel('commandbar-box')), null, 'the box stays hidden');
    assert.equal(await app.page.getAttribute(sel('commandbar-toggle'), 'aria-expanded'), 'false');
    assert.equal((await app.page.textContent(sel('commandbar-copy'))).trim(), 'Copy Command');
    assert.equal(await app.page.textContent(sel('commandbar-count')), '11 active flags');
    for (const kind of ['bat', 'sh', 'ps1', 'json']) {
      assert.notEqual(await app.page.$(sel(`commandbar-export-${kind}`)), null, `the ${kind} export button`);
    }
  });
});
