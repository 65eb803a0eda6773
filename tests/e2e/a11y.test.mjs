// The page as a keyboard or screen-reader user meets it in the real window: the web
// engine's own accessibility tree names every control (of the main window on each tab
// and of every dialog), each dialog is opened, walked with Tab and closed from the
// keyboard alone with the focus back where it started, a menu runs an item from the
// arrow keys, and the focus ring shows in the theme's accent in all seven themes.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, screenshot, xdotool } from './harness.mjs';

const sel = (id) => `[data-testid="${id}"]`;

/** Roles a person can operate; each of them needs a name. */
const INTERACTIVE = new Set([
  'button', 'checkbox', 'combobox', 'link', 'listbox', 'menuitem', 'menuitemcheckbox', 'menuitemradio',
  'option', 'radio', 'searchbox', 'slider', 'spinbutton', 'switch', 'tab', 'textbox', 'treeitem',
]);

/** The accent of each theme, as the engine reports a computed colour. */
const ACCENTS = {
  noir: 'rgb(245, 158, 11)',
  'tokyo-night': 'rgb(122, 162, 247)',
  catppuccin: 'rgb(203, 166, 247)',
  dracula: 'rgb(189, 147, 249)',
  gruvbox: 'rgb(250, 189, 47)',
  nord: 'rgb(136, 192, 208)',
  cyberpunk: 'rgb(252, 238, 10)',
};

describe('keyboard and screen-reader use of the page', () => {
  let app;
  let cdp;

  before(async () => {
    app = await launch({ name: 'a11y' });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('flag-card'), { timeout: 30000 });
    // The keyboard goes to the window, as it does when a person clicks into it.
    await xdotool('windowfocus', '--sync', app.window);
    cdp = await app.page.context().newCDPSession(app.page);
    await cdp.send('Accessibility.enable');
  });
  after(async () => { await app?.kill(); });

  /** Interactive nodes of the accessibility tree as role, name and (for switches) checked state. */
  async function controls() {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    return nodes.filter((n) => !n.ignored && INTERACTIVE.has(n.role?.value)).map((n) => ({
      role: n.role.value,
      name: n.name?.value ?? '',
      checked: n.properties?.find((p) => p.name === 'checked')?.value.value,
    }));
  }

  /** Interactive nodes of the accessibility tree without a name, described so a failure says which. */
  async function unnamedControls() {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const bad = nodes.filter((n) => !n.ignored && INTERACTIVE.has(n.role?.value) && !(n.name?.value ?? '').trim());
    const described = [];
    for (const node of bad) {
      let where = `backend node ${node.backendDOMNodeId}`;
      if (node.backendDOMNodeId) {
        const { object } = await cdp.send('DOM.resolveNode', { backendNodeId: node.backendDOMNodeId });
        const { result } = await cdp.send('Runtime.callFunctionOn', {
          objectId: object.objectId,
          functionDeclaration: `function () {
            const el = this.nodeType === 1 ? this : this.parentElement;
            const id = el.closest('[data-testid]')?.getAttribute('data-testid');
            const card = el.closest('[data-flag-id]')?.getAttribute('data-flag-id');
            return (card ? 'option ' + card + ', ' : '') + (id ? id + ': ' : '') + el.outerHTML.slice(0, 120);
          }`,
          returnByValue: true,
        });
        where = result.value;
      }
      described.push(`${node.role.value} (${where})`);
    }
    return described;
  }

  const press = (key) => app.page.keyboard.press(key);
  // Playwright's visibility checks need a newer engine than this one: wait for the element to exist.
  const present = (selector) => app.page.waitForFunction((s) => document.querySelector(s) !== null, selector, { timeout: 10000 });
  /** Waits (a bounded while) for `n` open dialogs; the assertion after it reports what is there. */
  const dialogsOpen = (n) => app.page.waitForFunction((k) => document.querySelectorAll('[role="dialog"]').length === k, n, { timeout: 10000 })
    .catch(() => undefined);
  /** Where the focus is, and which dialogs are open (each by its title). */
  const focusInfo = () => app.page.evaluate(() => {
    const title = (box) => (box ? document.getElementById(box.getAttribute('aria-labelledby'))?.textContent ?? '?' : null);
    const el = document.activeElement;
    return {
      testId: el?.getAttribute('data-testid') ?? null,
      tag: el?.tagName ?? null,
      inDialog: title(el?.closest('[role="dialog"]')),
      dialogs: [...document.querySelectorAll('[role="dialog"]')].map(title),
    };
  });

  /** Puts the keyboard focus on the File title, where Tab starts in a fresh window. */
  async function focusMenuBar() {
    await app.page.focus(sel('menu-file'));
  }

  test('Tab in a fresh window starts at the menu bar', async () => {
    await press('Tab');
    assert.equal((await focusInfo()).testId, 'menu-file');
  });

  test('the engine reads the names and states given to the option editor and the header', async () => {
    const all = await controls();
    // The engine reads a caption as drawn, in capitals where the style sets them.
    const find = (role, name) => all.filter((c) => c.role === role && c.name.toLowerCase() === name.toLowerCase());
    const on = await app.page.getAttribute('[data-flag-id="ctx_size"]', 'data-enabled');
    assert.deepEqual(find('switch', 'Context Size (Tokens)').map((c) => c.checked), [on]);
    const named = (role) => all.filter((c) => c.role === role).map((c) => c.name);
    for (const [role, name] of [
      ['spinbutton', 'Context Size (Tokens) value'],
      ['slider', 'Context Size (Tokens) slider'],
      ['combobox', 'Binary Executable'],
      ['combobox', 'Model Weights (-m)'],
    ]) {
      assert.equal(find(role, name).length, 1, `${role} "${name}" among ${JSON.stringify(named(role).slice(0, 8))}`);
    }
    // The grid draws its cards as they come into view: every drawn card has its switch.
    const cards = await app.page.evaluate(() => document.querySelectorAll('[data-flag-id]').length);
    assert.ok(cards > 0, 'the grid draws cards');
    assert.equal(all.filter((c) => c.role === 'switch').length, cards, 'every drawn option has its switch');
  });

  test('no control of the main window is without a name, on any tab', async () => {
    // The check sees an unnamed control when there is one, and says which.
    await app.page.evaluate(() => {
      const b = document.createElement('button');
      b.dataset.testid = 'e2e-unnamed';
      document.querySelector('[data-testid="work-area"]').append(b);
    });
    const found = await unnamedControls();
    await app.page.evaluate(() => document.querySelector('[data-testid="e2e-unnamed"]').remove());
    assert.equal(found.length, 1, JSON.stringify(found));
    assert.match(found[0], /^button \(e2e-unnamed: /);
    for (const [key, tab] of [['F1', 'flags'], ['F2', 'terminal'], ['F3', 'playground']]) {
      await press(key);
      await present(`[data-testid="tab-${tab}"][aria-selected="true"]`);
      assert.deepEqual(await unnamedControls(), [], `unnamed controls on the tab of ${key}`);
    }
    await press('F1');
  });

  // How each dialog is reached with keys alone, and whether Escape closes it.
  // The keys start on the File title; `opener` is where the focus is when the dialog opens.
  const DIALOGS = [
    { title: 'Local Asset Vault & Auto-Discovery', keys: ['ArrowRight', 'Control+Shift+S'], opener: 'menu-view', escape: true },
    { title: 'Curated GGUF Models Vault', keys: ['ArrowRight', 'Control+Shift+D'], opener: 'menu-view', escape: false },
    { title: 'Interface Color Themes', keys: ['ArrowRight', 'Control+T'], opener: 'menu-view', escape: true },
    { title: 'Live --help Ingest & Flag Extractor', keys: ['ArrowRight', 'Control+H'], opener: 'menu-view', escape: true },
    { title: 'Connect External Apps & Tools', keys: ['ArrowRight', 'Control+K'], opener: 'menu-view', escape: false },
    // Tools > Add Custom Parameter... (third item) and Help > About Orvane... (last item).
    { title: 'Add Custom Parameter', keys: ['ArrowRight', 'ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter'], opener: 'menu-tools', escape: true },
    { title: 'About Orvane', keys: ['ArrowLeft', 'ArrowUp', 'Enter'], opener: 'menu-help', escape: true },
  ];

  for (const dialog of DIALOGS) {
    test(`"${dialog.title}": opened, walked and closed from the keyboard, named throughout`, async () => {
      await focusMenuBar();
      for (const key of dialog.keys) await press(key);
      await present('[role="dialog"]');
      let f = await focusInfo();
      assert.deepEqual(f.dialogs, [dialog.title]);
      assert.equal(f.inDialog, dialog.title, `the focus moved into the dialog: ${JSON.stringify(f)}`);

      assert.deepEqual(await unnamedControls(), [], `unnamed controls with "${dialog.title}" open`);

      const seen = new Set();
      for (let i = 0; i < 20; i++) {
        await press(i % 5 === 4 ? 'Shift+Tab' : 'Tab');
        f = await focusInfo();
        assert.equal(f.inDialog, dialog.title, `Tab press ${i + 1} stayed in the dialog: ${JSON.stringify(f)}`);
        seen.add(f.testId ?? f.tag);
      }
      assert.ok(seen.size >= 2, `Tab went round more than one control: ${[...seen]}`);
      await screenshot(`a11y-dialog-${DIALOGS.indexOf(dialog)}`);

      await press('Escape');
      if (dialog.escape) await dialogsOpen(0);
      else await app.page.waitForTimeout(300); // time in which a wrong close would show
      f = await focusInfo();
      if (dialog.escape) {
        assert.deepEqual(f.dialogs, [], 'Escape closed the dialog');
      } else {
        assert.deepEqual(f.dialogs, [dialog.title], 'Escape leaves this dialog open');
        // Its corner close button, reached by Tab, and Enter.
        for (let i = 0; i < 40; i++) {
          const onClose = await app.page.evaluate(() => document.activeElement?.hasAttribute('data-dialog-close'));
          if (onClose) break;
          await press('Tab');
        }
        await press('Enter');
        await dialogsOpen(0);
        f = await focusInfo();
        assert.deepEqual(f.dialogs, [], 'the close button closed the dialog');
      }
      assert.equal(f.testId, dialog.opener, 'the focus is back on the opener');
    });
  }

  test('a menu opens, moves and runs an item with the arrow keys and Enter', async () => {
    await press('F1');
    await focusMenuBar();
    await press('ArrowRight'); // View
    await press('ArrowDown'); // opens it on "Options Matrix"
    let f = await focusInfo();
    assert.equal(f.testId, 'menuitem-tabFlags');
    await press('ArrowDown');
    assert.equal((await focusInfo()).testId, 'menuitem-tabTerminal');
    await screenshot('a11y-menu-view');
    await press('Enter');
    await present(sel('console-panel'));
    f = await focusInfo();
    assert.equal(f.testId, 'menu-view', 'the focus is back on the menu title');
    assert.equal(await app.page.$(sel('menu-view-dropdown')), null, 'the menu closed');

    // Escape closes an open menu and leaves the focus on its title.
    await press('ArrowDown');
    await press('ArrowRight');
    assert.equal((await focusInfo()).testId, 'menuitem-openVault');
    await press('Escape');
    assert.equal((await focusInfo()).testId, 'menu-tools');
    assert.equal(await app.page.$(sel('menu-tools-dropdown')), null);
    await press('F1');
  });

  test('the work tabs move with the arrow keys', async () => {
    await press('F1');
    await app.page.focus(sel('tab-flags'));
    await press('ArrowRight');
    await present(sel('console-panel'));
    const f = await focusInfo();
    assert.equal(f.testId, 'tab-terminal');
    assert.equal(await app.page.getAttribute(sel('tab-terminal'), 'aria-selected'), 'true');
    await press('F1');
  });

  test('the option editor, kept while another tab is shown, is out of reach there and comes back as it was', async () => {
    await press('F1');
    await present(sel('flag-card'));
    // Something to come back to: the grid scrolled down, and a mark on its first card.
    const before = await app.page.evaluate(() => {
      const grid = document.querySelector('[data-testid="options-grid"]');
      grid.scrollTop = 300;
      document.querySelector('[data-flag-id]').e2eMark = 'kept';
      return grid.scrollTop;
    });
    assert.ok(before > 0, 'the grid scrolls');
    await press('F2');
    await present(sel('console-list'));

    // Not read: no option's controls in the engine's accessibility tree.
    const all = await controls();
    assert.deepEqual(all.filter((c) => /Context Size/.test(c.name)), [], 'no option control is read on the console tab');
    assert.equal(all.filter((c) => c.role === 'switch').length, 0, 'no option switch is read');
    // Not reached with Tab: the focus walks the window and never enters the editor.
    await focusMenuBar();
    const visited = [];
    for (let i = 0; i < 40; i += 1) {
      await press('Tab');
      visited.push(await app.page.evaluate(() => ({
        inEditor: document.activeElement?.closest('[data-testid="options-panel"]') !== null,
        id: document.activeElement?.getAttribute('data-testid'),
      })));
    }
    assert.deepEqual(visited.filter((v) => v.inEditor), [], 'Tab never stops in the hidden editor');
    assert.ok(visited.some((v) => v.id === 'console-filter'), `Tab reaches the console (${visited.map((v) => v.id).join(' ')})`);
    // Not under the pointer: the console takes a click anywhere over it.
    const hit = await app.page.evaluate(() => {
      const list = document.querySelector('[data-testid="console-panel"]').getBoundingClientRect();
      const at = document.elementFromPoint(list.x + list.width / 2, list.y + list.height / 2);
      return { inConsole: at?.closest('[data-testid="console-panel"]') !== null, inEditor: at?.closest('[data-testid="options-panel"]') !== null };
    });
    assert.deepEqual(hit, { inConsole: true, inEditor: false });

    // Back on the options tab: the same cards, where they were left.
    await press('F1');
    await present(`[data-testid="tab-flags"][aria-selected="true"]`);
    const after = await app.page.evaluate(() => ({
      scrollTop: document.querySelector('[data-testid="options-grid"]').scrollTop,
      mark: document.querySelector('[data-flag-id]').e2eMark,
    }));
    assert.deepEqual(after, { scrollTop: before, mark: 'kept' });
    assert.ok((await controls()).some((c) => c.role === 'switch'), 'the option switches are read again');
    await app.page.evaluate(() => { document.querySelector('[data-testid="options-grid"]').scrollTop = 0; });
  });

  test('the focus ring is drawn in the accent of each of the seven themes', async () => {
    await focusMenuBar();
    await press('Control+T');
    await present(sel('theme-modal'));
    for (const [theme, accent] of Object.entries(ACCENTS)) {
      // Tab to the theme's card and choose it with Enter.
      for (let i = 0; i < 20; i++) {
        if ((await focusInfo()).testId === `theme-card-${theme}`) break;
        await press('Tab');
      }
      await press('Enter');
      await app.page.waitForFunction((t) => document.documentElement.dataset.theme === t, theme, { timeout: 10000 });
      // The cards ease their outline in (transition-all): read it once it has settled.
      await app.page.waitForFunction((a) => getComputedStyle(document.activeElement).outlineColor === a, accent, { timeout: 5000 })
        .catch(() => undefined);
      const ring = await app.page.evaluate(() => {
        const s = getComputedStyle(document.activeElement);
        return { id: document.activeElement.getAttribute('data-testid'), style: s.outlineStyle, width: s.outlineWidth, color: s.outlineColor };
      });
      assert.deepEqual(ring, { id: `theme-card-${theme}`, style: 'solid', width: '2px', color: accent }, theme);
      if (theme === 'cyberpunk') {
        await app.page.waitForTimeout(500);
        await screenshot('a11y-focus-ring-cyberpunk');
      }
    }
    await press('Escape');

    // The text fields that had no focus style at all show the ring too.
    for (const [key, field] of [['F1', 'search-field'], ['F2', 'console-filter']]) {
      await press(key);
      await app.page.focus(sel(field));
      const style = await app.page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
      assert.equal(style, 'solid', `${field} shows a ring`);
    }
    await press('F1');
  });
});
