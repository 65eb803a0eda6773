// What only the real window's layout shows: the header's selectors at the smallest and
// the first window size, the theme cards' colour strip and ring, the command text that a
// drag selects, and the model choice and the vault with ten thousand models found.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, freshHome, xdotool, waitFor, screenshot, env } from './harness.mjs';

const sel = (id) => `[data-testid="${id}"]`;
const MODELS = 10000;

async function resize(app, width, height) {
  await xdotool('windowsize', app.window, width, height);
  await waitFor(`the page at ${width}x${height}`, () => app.page.evaluate(
    ([w, h]) => window.innerWidth === w && window.innerHeight === h, [width, height]), { timeout: 20000 });
  await framesDrawn(app);
}

/** Resolves once the page has drawn two more frames: what was changed before is on screen. */
function framesDrawn(app) {
  return app.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

/** Waits until nothing inside `selector` has moved for two frames: no transition or animation runs there. */
function stillInside(app, selector) {
  return app.page.waitForFunction((s) => {
    const root = document.querySelector(s);
    const moving = root === null || document.getAnimations().some((a) => a.playState === 'running' && root.contains(a.effect?.target ?? null));
    window.__e2eCalmFrames = moving ? 0 : (window.__e2eCalmFrames ?? 0) + 1;
    return window.__e2eCalmFrames >= 2;
  }, selector, { timeout: 60000, polling: 'raf' });
}

/** Widths and right edges of the header's parts, in CSS pixels. */
function headerBoxes(app) {
  return app.page.evaluate((ids) => {
    const out = { innerWidth: window.innerWidth };
    for (const id of ids) {
      const r = document.querySelector(`[data-testid="${id}"]`).getBoundingClientRect();
      out[id] = { width: r.width, right: r.right };
    }
    out.headerScroll = document.querySelector('[data-testid="header"]').scrollWidth;
    return out;
  }, ['binary-select', 'model-select', 'binary-browse', 'btn-server', 'btn-theme']);
}

describe('the real window layout', () => {
  let app;

  before(async () => {
    const home = freshHome('layout');
    // Ten thousand (empty) model files where the scan looks.
    const folder = path.join(home, 'Models');
    fs.mkdirSync(folder, { recursive: true });
    for (let i = 0; i < MODELS; i += 1) {
      fs.writeFileSync(path.join(folder, `model-${String(i).padStart(5, '0')}.gguf`), '');
    }
    app = await launch({ home, name: 'layout' });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('model-select'), { timeout: 30000 });
  });
  after(async () => { await app?.kill(); });

  for (const [width, height] of [[1100, 720], [1480, 960]]) {
    test(`the header's selectors can show a name at ${width}x${height}`, async () => {
      await resize(app, width, height);
      await screenshot(`layout-header-${width}x${height}`);
      const b = await headerBoxes(app);
      for (const id of ['binary-select', 'model-select']) {
        assert.ok(b[id].width >= 160, `${id} is ${b[id].width} px wide: ${JSON.stringify(b)}`);
      }
      assert.ok(b['btn-server'].right <= b.innerWidth, `the server button is cut off: ${JSON.stringify(b)}`);
      assert.ok(b.headerScroll <= b.innerWidth, `the header overflows: ${JSON.stringify(b)}`);
    });
  }

  test('the header keeps every caption at the first size and drops them at the smallest', async () => {
    await resize(app, 1480, 960);
    const wide = await app.page.evaluate(() => [
      document.querySelector('[data-testid="btn-theme"]').innerText.trim(),
      document.querySelector('[data-testid="brand-subtitle"]').getBoundingClientRect().width > 0,
    ]);
    assert.deepEqual(wide, ['Theme', true]);
    await resize(app, 1100, 720);
    const narrow = await app.page.evaluate(() => [
      document.querySelector('[data-testid="btn-theme"]').innerText.trim(),
      document.querySelector('[data-testid="btn-theme"]').title,
      document.querySelector('[data-testid="btn-server"]').innerText.trim(),
    ]);
    assert.deepEqual(narrow, ['', 'Change UI Theme', 'START SERVER']);
  });

  test('each theme card shows its strip of five equal bars and the current card its ring', async () => {
    await resize(app, 1480, 960);
    await app.page.click(sel('btn-theme'), { force: true });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('theme-strip'), { timeout: 10000 });
    await stillInside(app, sel('theme-modal'));
    await screenshot('layout-theme-cards');
    const cards = await app.page.evaluate(() => [...document.querySelectorAll('[data-testid^="theme-card-"]')].map((card) => {
      const strip = card.querySelector('[data-testid="theme-strip"]');
      const s = strip.getBoundingClientRect();
      return {
        current: card.getAttribute('aria-pressed') === 'true',
        card: card.getBoundingClientRect().width,
        strip: [s.width, s.height],
        bars: [...strip.children].map((bar) => Math.round(bar.getBoundingClientRect().width * 10) / 10),
        shadow: getComputedStyle(card).boxShadow,
      };
    }));
    assert.ok(cards.length >= 2, 'several cards');
    for (const c of cards) {
      assert.ok(c.strip[0] > c.card * 0.8 && c.strip[1] >= 6, `strip ${JSON.stringify(c)}`);
      assert.equal(c.bars.length, 5);
      for (const bar of c.bars) assert.ok(Math.abs(bar - c.strip[0] / 5) <= 1, `bars ${JSON.stringify(c)}`);
    }
    const current = cards.filter((c) => c.current);
    assert.equal(current.length, 1);
    // The ring: a 1 px spread shadow with no blur, drawn with the glow.
    assert.match(current[0].shadow, /0px 0px 0px 1px/, current[0].shadow);
    assert.ok(cards.filter((c) => !c.current).every((c) => c.shadow === 'none'));
    await app.page.keyboard.press('Escape');
    await app.page.waitForFunction((s) => document.querySelector(s) === null, sel('theme-strip'), { timeout: 10000 });
  });

  test('a drag selects the command text, without the prompt sign', async () => {
    const box = await app.page.evaluate((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    }, sel('commandbar-box'));
    await app.page.evaluate(() => window.getSelection().removeAllRanges());
    await app.page.mouse.move(box.x + 4, box.y + 10);
    await app.page.mouse.down();
    await app.page.mouse.move(box.x + box.width / 2, box.y + 12, { steps: 8 });
    await app.page.mouse.move(box.x + box.width - 8, box.y + box.height - 8, { steps: 8 });
    await app.page.mouse.up();
    const selected = await app.page.evaluate(() => window.getSelection().toString());
    await screenshot('layout-command-selected');
    assert.ok(selected.length > 20, `selected ${JSON.stringify(selected)}`);
    assert.ok(!selected.includes('❯'), `the prompt sign is selected: ${JSON.stringify(selected)}`);
    assert.ok(selected.includes('--'), `selected ${JSON.stringify(selected)}`);
    await app.page.evaluate(() => window.getSelection().removeAllRanges());
  });

  test('with ten thousand models the model choice reaches every one', async () => {
    await waitFor('the scan to list every model', () => app.page.evaluate(
      (s) => /\(\d+\)/.exec(document.querySelector(s).textContent)?.[0], sel('btn-vault')).then((t) => t === `(${MODELS})`),
    { timeout: 120000, interval: 250 });
    // The page keeps drawing frames while the list opens, scrolls and filters.
    await app.page.evaluate(() => {
      window.__gap = 0;
      let last = performance.now();
      const tick = (t) => { window.__gap = Math.max(window.__gap, t - last); last = t; if (!window.__stop) requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    await app.page.click(sel('model-select'), { force: true });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('model-select-list'), { timeout: 10000 });
    await screenshot('layout-model-list-open');
    const drawn = await app.page.evaluate(() => document.querySelectorAll('[role="option"]').length);
    assert.ok(drawn > 0 && drawn < 100, `${drawn} rows drawn`);
    await app.page.evaluate((s) => {
      const list = document.querySelector(s);
      list.scrollTop = list.scrollHeight;
    }, sel('model-select-list'));
    await waitFor('the last model in the list', () => app.page.evaluate(
      (n) => document.querySelector(`[role="option"][aria-posinset="${n}"]`) !== null, MODELS), { timeout: 10000 });
    await app.page.keyboard.type('model-04321');
    await waitFor('the filtered list', () => app.page.evaluate(
      () => [...document.querySelectorAll('[role="option"]')].map((o) => o.textContent).join('|') === 'model-04321.gguf '), { timeout: 10000 });
    await app.page.keyboard.press('Enter');
    await waitFor('the chosen model in the header', () => app.page.evaluate(
      (s) => document.querySelector(s).textContent.trim() === 'model-04321.gguf', sel('model-select')), { timeout: 10000 });
    const box = await app.page.textContent(sel('commandbar-box'));
    assert.match(box, /--model \S*model-04321\.gguf/);
    const gap = await app.page.evaluate(() => { window.__stop = true; return window.__gap; });
    await screenshot('layout-many-models');
    // A figure for the notes, not a pass mark: timings belong to the benchmarks.
    console.log(`longest frame gap while using the model list with ${MODELS} models: ${Math.round(gap)} ms`);
  });

  test('with ten thousand models the vault draws a screenful and reaches every one', async () => {
    await app.page.keyboard.press('Control+Shift+S');
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('vault-list'), { timeout: 10000 });
    const rowNames = () => app.page.evaluate(() => [...document.querySelectorAll('[data-testid="vault-row"]')]
      .map((r) => r.querySelector('.font-semibold').textContent));
    assert.match(await app.page.textContent(sel('vault-tab-models')), new RegExp(`\\(${MODELS}\\)`));
    await screenshot('layout-vault-open');
    const drawn = (await rowNames()).length;
    assert.ok(drawn > 0 && drawn < 60, `${drawn} rows drawn`);
    // Rows keep their look: none is squeezed below its content or spills out of its box.
    const fits = await app.page.evaluate(() => [...document.querySelectorAll('[data-testid="vault-row"]')]
      .every((r) => r.scrollHeight <= r.clientHeight + 1 && r.scrollWidth <= r.clientWidth + 1));
    assert.ok(fits, 'a vault row overflows its box');
    await app.page.evaluate((s) => {
      const list = document.querySelector(s);
      list.scrollTop = list.scrollHeight;
    }, sel('vault-list'));
    // The scan's order is the folder's, so the last row is found by its place, not its name.
    await waitFor('the last model in the vault', () => app.page.evaluate(
      (n) => document.querySelector(`[data-row="${n - 1}"] [data-testid="vault-row"]`) !== null, MODELS), { timeout: 10000 });
    // The last row is wholly in view at the end of the list.
    const inView = await app.page.evaluate(([s, n]) => {
      const list = document.querySelector(s).getBoundingClientRect();
      const row = document.querySelector(`[data-row="${n - 1}"]`).getBoundingClientRect();
      return row.top >= list.top && row.bottom <= list.bottom;
    }, [sel('vault-list'), MODELS]);
    assert.ok(inView, 'the last vault row is not in view');
    // The page's own picture: the screen shows the rows a little after the page has drawn them.
    await app.page.screenshot({ path: path.join(env.artifacts, 'layout-vault-end.png'), timeout: 60000 });
    await app.page.click(sel('vault-filter'), { force: true });
    await app.page.keyboard.type('model-01234');
    await waitFor('the filtered vault', () => rowNames().then((n) => n.join('|') === 'model-01234.gguf'), { timeout: 10000 });
    await app.page.keyboard.press('Escape');
    await app.page.waitForFunction((s) => document.querySelector(s) === null, sel('asset-vault'), { timeout: 10000 });
  });
});
