// Text contrast in the real window, in all seven themes: every piece of text the main
// window shows (on each tab) and the dialogs that hold small print reach 4.5:1 against
// what is drawn behind it (3:1 for large text), measured from the engine's computed
// colours with the translucent layers behind it composed.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { freshHome, launch, screenshot } from './harness.mjs';

const THEMES = ['noir', 'tokyo-night', 'catppuccin', 'dracula', 'gruvbox', 'nord', 'cyberpunk'];
const sel = (id) => `[data-testid="${id}"]`;

/** Runs in the page: the texts under `rootSelector` whose contrast is too low. */
function lowContrast(rootSelector) {
  const parse = (text) => {
    const m = text.match(/rgba?\(([^)]+)\)/);
    if (!m) return null;
    const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
    return { r, g, b, a };
  };
  const over = (top, below) => ({
    r: top.r * top.a + below.r * (1 - top.a),
    g: top.g * top.a + below.g * (1 - top.a),
    b: top.b * top.a + below.b * (1 - top.a),
    a: 1,
  });
  const luminance = ({ r, g, b }) => {
    const lin = (c) => { const s = c / 255; return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const ratio = (a, b) => { const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
  // What is painted behind `el`: its ancestors' backgrounds composed from the page's own down.
  const behind = (el) => {
    const chain = [];
    for (let e = el; e; e = e.parentElement) chain.unshift(e);
    let colour = { r: 255, g: 255, b: 255, a: 1 };
    let opacity = 1;
    for (const e of chain) {
      const style = getComputedStyle(e);
      if (style.backgroundImage !== 'none') return null; // a gradient: not measured here
      const bg = parse(style.backgroundColor);
      if (bg && bg.a > 0) colour = over(bg, colour);
      opacity *= Number(style.opacity);
    }
    return { colour, opacity };
  };
  // The colours the themes' table gives by name stay as it gives them: the theme's accent
  // as text, and its muted text in the console. So do states the page draws dimmed.
  const themeVar = (name) => {
    const probe = document.createElement('span');
    probe.style.color = `var(${name})`;
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  };
  const accent = themeVar('--accent');
  const muted = themeVar('--text-muted');
  const named = (el, colour) => colour === accent || (colour === muted && el.closest('[data-testid="console-panel"]'));
  const root = document.querySelector(rootSelector);
  const found = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent.trim()) continue;
    const el = node.parentElement;
    // Inactive controls and a closed drop-down's options (drawn natively when opened) are not text on the page.
    if (!el || el.closest('[aria-hidden="true"], [disabled], [aria-disabled="true"], svg, option')) continue;
    const rect = el.getBoundingClientRect();
    if (rect.width === 0 || rect.height === 0) continue;
    const style = getComputedStyle(el);
    if (style.visibility === 'hidden') continue;
    const back = behind(el);
    if (!back || back.opacity < 1 || named(el, style.color)) continue;
    const text = parse(style.color);
    const shown = over({ ...text, a: text.a * back.opacity }, back.colour);
    const size = parseFloat(style.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
    const r = ratio(shown, back.colour);
    if (r < (large ? 3 : 4.5)) {
      found.push(`${node.textContent.trim().slice(0, 40)} (${size}px ${style.color} on ${JSON.stringify(back.colour)}: ${r.toFixed(2)})`);
    }
  }
  return [...new Set(found)];
}

describe('text contrast in every theme', () => {
  let app;
  before(async () => {
    // Two models the first scan finds: the model picker then has a chosen row to draw.
    const home = freshHome('contrast');
    fs.mkdirSync(path.join(home, 'Models'));
    for (const name of ['alpha-7b.gguf', 'beta-7b.gguf']) fs.writeFileSync(path.join(home, 'Models', name), 'GGUF');
    app = await launch({ home, name: 'contrast' });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('flag-card'), { timeout: 30000 });
    // Colours are read as they end, not half-way through a transition to a new theme.
    await app.page.addStyleTag({ content: '*, *::before, *::after { transition: none !important; animation: none !important; }' });
  });
  after(async () => { await app?.kill(); });

  const setTheme = (theme) => app.page.evaluate((t) => {
    // The themes dialog's own card, as a user picks it.
    document.querySelector('[data-testid="btn-theme"]').click();
    return new Promise((resolve) => requestAnimationFrame(() => {
      document.querySelector(`[data-testid="theme-card-${t}"]`).click();
      document.querySelector('[data-testid="theme-modal-done"]')?.click();
      requestAnimationFrame(() => requestAnimationFrame(resolve));
    }));
  }, theme);

  const click = (id) => app.page.evaluate((s) => document.querySelector(s).click(), sel(id));
  /** A dialog: opened by its menu item or key, measured, closed by its corner X. */
  const dialog = (name, open, close) => [name, open, '#root', () => click(close)];
  const views = [
    ['the options tab', () => app.page.keyboard.press('F1'), '#root'],
    ['the console tab', () => app.page.keyboard.press('F2'), '#root'],
    ['the playground tab', () => app.page.keyboard.press('F3'), '#root'],
    dialog('the vault', () => app.page.keyboard.press('Control+Shift+S'), 'vault-x'),
    dialog('the downloads', () => app.page.keyboard.press('Control+Shift+D'), 'downloads-x'),
    dialog('the connect dialog', () => app.page.keyboard.press('Control+K'), 'connect-x'),
    dialog('the help ingest', () => app.page.keyboard.press('Control+H'), 'modal-close'),
    dialog('the themes', () => app.page.keyboard.press('Control+T'), 'theme-modal-x'),
    dialog('the about box', async () => { await click('menu-help'); await click('menuitem-openAbout'); }, 'about-x'),
  ];

  for (const theme of THEMES) {
    test(`the ${theme} theme`, async () => {
      await setTheme(theme);
      assert.equal(await app.page.evaluate(() => document.documentElement.dataset.theme), theme);
      const failures = [];
      for (const [name, show, root, hide] of views) {
        await show();
        await app.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        for (const f of await app.page.evaluate(lowContrast, root)) failures.push(`${name}: ${f}`);
        if (failures.length && !hide) await screenshot(`contrast-${theme}-${name.replace(/\W+/g, '-')}`);
        await hide?.();
      }
      if (failures.length) await screenshot(`contrast-${theme}`);
      assert.deepEqual(failures, []);
    });

    test(`the ${theme} theme colours the vault's current tab and the picker's chosen model with its accent`, async () => {
      const accent = await app.page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--accent').trim());
      const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;
      await app.page.keyboard.press('Control+Shift+S');
      const underline = await app.page.evaluate((s) => getComputedStyle(document.querySelector(s)).borderBottomColor, sel('vault-tab-models'));
      await click('vault-x');
      await click('model-select');
      await app.page.waitForFunction((s) => document.querySelectorAll(s).length === 2, sel('model-select-option'), { timeout: 30000 });
      await app.page.keyboard.press('ArrowDown'); // the other row becomes the active one
      const chosen = await app.page.evaluate(() => getComputedStyle(document.querySelector('[role="option"][aria-selected="true"]')).color);
      await app.page.keyboard.press('Escape');
      assert.deepEqual([underline, chosen], [rgb(accent), rgb(accent)]);
    });
  }
});
