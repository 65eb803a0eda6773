import { THEME_VAR_NAMES, THEMES } from './themes';
import type { Theme } from './types';

/** The theme of an id; the first theme ("noir") when no theme has that id. */
export function themeById(id: string): Theme {
  return THEMES.find((theme) => theme.id === id) ?? THEMES[0];
}

/**
 * Draws the page in the theme of the given id: marks the root element with the
 * theme's id (which switches the accent rule of index.css on) and sets the
 * twenty colour variables on the root's own style. An unknown id draws "noir".
 * The id itself is kept by the settings model under orvane_theme, which
 * writes it back whenever it changes, so nothing is stored here.
 */
export function applyTheme(id: string, root: HTMLElement = document.documentElement): void {
  const theme = themeById(id);
  root.setAttribute('data-theme', theme.id);
  for (const name of THEME_VAR_NAMES) {
    root.style.setProperty(name, theme.vars[name]);
  }
}
