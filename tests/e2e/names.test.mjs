// Names from the disk in the real window: a model file whose name holds a right-to-left
// override ("rtl-<RLO>fdp.exe.gguf", which an obeyed override draws as "rtl-fugg.exe.pdf")
// reads as it is stored, the override shown as its code, in the vault and in the header's
// model choice; a name of right-to-left letters is drawn isolated beside it.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, freshHome, waitFor, screenshot } from './harness.mjs';

const sel = (id) => `[data-testid="${id}"]`;
const SPOOF = 'rtl-\u202efdp.exe.gguf';
const SHOWN = 'rtl-⟨U+202E⟩fdp.exe.gguf';
const HEBREW = 'מודל-7b.gguf';

/**
 * Runs in the page: the x position at which each character of `element`'s text is drawn,
 * in the text's own order. Characters drawn left to right give rising positions.
 */
function drawnPositions(element) {
  const positions = [];
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    for (let i = 0; i < node.length; i += 1) {
      const code = node.data.charCodeAt(i);
      // Second halves of pairs, and the isolate's marks, which draw nothing.
      if ((code >= 0xdc00 && code <= 0xdfff) || (code >= 0x2066 && code <= 0x2069)) continue;
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + (code >= 0xd800 && code <= 0xdbff ? 2 : 1));
      const box = range.getBoundingClientRect();
      if (box.width > 0) positions.push({ char: range.toString(), x: box.left });
    }
  }
  return positions;
}

const rising = (positions) => positions.every((p, i) => i === 0 || p.x > positions[i - 1].x);

describe('names from the disk', () => {
  let app;

  before(async () => {
    const home = freshHome('names');
    const models = path.join(home, 'Models');
    fs.mkdirSync(models, { recursive: true });
    fs.writeFileSync(path.join(models, SPOOF), '');
    // 1 GiB that takes no room (a hole), so that its choice shows a size after the name.
    const fd = fs.openSync(path.join(models, HEBREW), 'w');
    try { fs.ftruncateSync(fd, 1073741824); } finally { fs.closeSync(fd); }
    app = await launch({ home, name: 'names' });
    await waitFor('the scan to list both models', () => app.page.evaluate(
      (s) => document.querySelector(s)?.textContent.includes('(2)'), sel('btn-vault')), { timeout: 60000 });
  });
  after(async () => { await app?.kill(); });

  test('the vault draws a name with an override in its stored order, the override as a code', async () => {
    await app.page.keyboard.press('Control+Shift+S');
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('vault-tab-models'), { timeout: 30000 });
    const rows = await app.page.evaluate((s) => [...document.querySelectorAll(s)].map((row) => {
      const [name, where] = row.querySelectorAll('bdi');
      return { name: name.textContent, where: where.textContent };
    }), sel('vault-row'));
    assert.deepEqual(rows.map((r) => r.name).sort(), [HEBREW, SHOWN].sort());
    const positions = await app.page.evaluate(({ row, shown, fn }) => {
      const name = [...document.querySelectorAll(row)].map((r) => r.querySelector('bdi')).find((b) => b.textContent === shown);
      // eslint-disable-next-line no-new-func -- the measuring function, handed over as text
      return new Function(`return (${fn})`)()(name);
    }, { row: sel('vault-row'), shown: SHOWN, fn: drawnPositions.toString() });
    assert.equal(positions.map((p) => p.char).join(''), SHOWN);
    assert.ok(rising(positions), `drawn left to right: ${JSON.stringify(positions)}`);
    await screenshot('names-vault');
    await app.page.keyboard.press('Escape');
  });

  test('the header\'s model choice draws every name in its stored order', async () => {
    await app.page.click(sel('model-select'), { force: true });
    await app.page.waitForFunction((s) => document.querySelectorAll(s).length === 2, sel('model-select-option'), { timeout: 10000 });
    const options = await app.page.evaluate(({ option, fn }) => {
      const measure = new Function(`return (${fn})`)();
      return [...document.querySelectorAll(option)].map((o) => ({ text: o.textContent, positions: measure(o) }));
    }, { option: sel('model-select-option'), fn: drawnPositions.toString() });
    const spoof = options.find((o) => o.text.includes(SHOWN));
    assert.ok(spoof, JSON.stringify(options.map((o) => o.text)));
    assert.ok(rising(spoof.positions), `drawn left to right: ${JSON.stringify(spoof.positions)}`);
    // The right-to-left name is drawn as one isolated run: the size after it stays after it, in order.
    const hebrew = options.find((o) => o.text.includes(HEBREW));
    assert.ok(hebrew, JSON.stringify(options.map((o) => o.text)));
    const size = hebrew.positions.slice(-5);
    assert.equal(size.map((p) => p.char).join(''), '(1GB)');
    const name = hebrew.positions.slice(0, -6);
    assert.ok(rising(size) && size[0].x > Math.max(...name.map((p) => p.x)), `the size is drawn after the name: ${JSON.stringify(hebrew.positions)}`);
    await screenshot('names-model-choice');
    await app.page.keyboard.press('Escape');
  });
});
