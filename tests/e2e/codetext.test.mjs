// Code and log text in the real web engine: Fira Code draws its characters as they are,
// without the ligatures that would turn "<|im_start|>" into arrows and "!=" into one sign.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './harness.mjs';

const SAMPLE = '<|im_start|> -> != === <= >= www';

describe('code text', () => {
  let app;
  before(async () => {
    app = await launch({ name: 'codetext' });
    // waitForSelector leans on checkVisibility, which this Chromium lacks.
    const shown = (sel) => app.page.waitForFunction((s) => document.querySelector(s) !== null, sel, { timeout: 30000 });
    await shown('[data-testid="tab-terminal"]');
    await app.page.click('[data-testid="tab-terminal"]', { force: true });
    await shown('[data-testid="console-list"]');
  });
  after(async () => { await app?.kill(); });

  test('the console, the command box and code elements turn ligatures off', async () => {
    const seen = await app.page.evaluate(() => {
      const style = (el) => el && [getComputedStyle(el).fontVariantLigatures, getComputedStyle(el).fontFamily];
      const code = document.createElement('code');
      document.body.append(code);
      const out = {
        console: style(document.querySelector('[data-testid="console-list"]')),
        command: style(document.querySelector('[data-testid="commandbar-box"]')),
        code: style(code),
      };
      code.remove();
      return out;
    });
    for (const [where, value] of Object.entries(seen)) {
      assert.ok(value, `${where} is shown`);
      assert.equal(value[0], 'none', `${where}: font-variant-ligatures`);
      assert.match(value[1], /Fira Code/, `${where}: font family`);
    }
  });

  test('the text is drawn as without ligatures, and differs from the ligature drawing', async () => {
    // Three copies of one text side by side, in a console-like element: the page's own
    // style, the font's ligatures forced on, and ligatures forced off.
    await app.page.evaluate((text) => {
      const box = document.createElement('div');
      box.id = 'ligature-probe';
      box.style.cssText = 'position:fixed;left:0;top:0;z-index:99999;background:#000;color:#fff;padding:4px';
      for (const [id, extra] of [
        ['page', ''],
        ['on', 'font-variant-ligatures:normal;font-feature-settings:normal'],
        ['off', "font-variant-ligatures:none;font-feature-settings:'liga' 0,'calt' 0"],
      ]) {
        const line = document.createElement('div');
        line.className = 'font-mono';
        line.id = `probe-${id}`;
        line.style.cssText = `font-size:20px;line-height:28px;white-space:pre;${extra}`;
        line.textContent = text;
        box.append(line);
      }
      document.body.append(box);
    }, SAMPLE);
    await app.page.evaluate(async () => {
      await document.fonts.load('20px "Fira Code"');
      await document.fonts.ready;
    });
    const shot = async (id) => {
      const clip = await app.page.evaluate((sel) => {
        const r = document.querySelector(sel).getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
      }, `#probe-${id}`);
      return app.page.screenshot({ clip });
    };
    const [page, on, off] = [await shot('page'), await shot('on'), await shot('off')];
    await app.page.evaluate(() => document.getElementById('ligature-probe')?.remove());
    assert.ok(!on.equals(off), 'the font draws ligatures when they are on (else this check proves nothing)');
    assert.ok(page.equals(off), 'the page draws code text without ligatures');
  });
});
