// Help ingest in the real window: "Run --help" on the chosen executable (the stand-in, which
// prints llama-server b4748's option layout), the import, and the command line after it.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, freshHome, waitFor, env, root } from './harness.mjs';

const sel = (id) => `[data-testid="${id}"]`;
const text = (app, id) => app.page.evaluate((s) => document.querySelector(s)?.textContent ?? null, sel(id));

describe('help ingest from the chosen executable', () => {
  let app;

  before(async () => {
    const home = freshHome('helpingest');
    app = await launch({ home, name: 'helpingest-setup' });
    // The first run's preset puts "--flash-attn on" on the line; this build takes -fa bare.
    await app.page.evaluate((binary) => {
      localStorage.setItem('orvane_binary_path', binary);
      localStorage.setItem('orvane_flag_values', JSON.stringify({ flash_attn: 'on', threads: 6, port: 8099 }));
      localStorage.setItem('orvane_enabled_flags', JSON.stringify({ flash_attn: true, threads: true, port: true }));
    }, env.standin);
    await app.close();
    app = await launch({ home, name: 'helpingest' });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('commandbar-box'), { timeout: 30000 });
  });
  after(async () => { await app?.kill(); });

  test('Run --help counts every option line, and the import keeps the arguments', async () => {
    const before = (await text(app, 'commandbar-box')).replace(/\s+/g, ' ');
    assert.match(before, /--flash-attn on --port 8099 --threads 6/);

    await app.page.keyboard.press('Control+h');
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('help-run'), { timeout: 30000 });
    await app.page.click(sel('help-run'), { force: true });
    const status = await waitFor('the help status', async () => {
      const s = await text(app, 'help-status');
      return s && !(await text(app, 'help-run')).includes('Extracting') ? s : null;
    }, { timeout: 60000 });
    // Every option line but "-h, --help, --usage", which only prints and exits.
    const helpLines = fs.readFileSync(path.join(root, 'tests/fixtures/standin-help.txt'), 'utf8')
      .split('\n').filter((line) => /^--?[A-Za-z0-9]/.test(line) && !/--help\b/.test(line)).length;
    assert.equal(status.trim(), `Successfully extracted ${helpLines} options from binary!`);

    await app.page.click(sel('help-import'), { force: true });
    await app.page.waitForFunction((s) => document.querySelector(s) === null, sel('help-modal'), { timeout: 30000 });
    const after = (await text(app, 'commandbar-box')).replace(/\s+/g, ' ');
    // The same options in the same order; only Flash Attention, a bare switch in this build,
    // drops its value.
    assert.match(after, /--flash-attn --port 8099 --threads 6/);
    assert.equal(after.replace('--flash-attn --port', '--flash-attn on --port'), before);
  });
});
