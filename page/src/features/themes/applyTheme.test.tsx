import { afterEach, describe, expect, it } from 'vitest';
import { applyTheme } from './applyTheme';
import { THEME_VAR_NAMES, THEMES } from './themes';

const root = document.documentElement;

afterEach(() => {
  root.removeAttribute('data-theme');
  root.removeAttribute('style');
});

describe('THEMES', () => {
  it('holds seven themes, noir first, each with all twenty variables', () => {
    expect(THEMES.map((t) => t.id)).toEqual(['noir', 'tokyo-night', 'catppuccin', 'dracula', 'gruvbox', 'nord', 'cyberpunk']);
    expect(THEME_VAR_NAMES).toHaveLength(20);
    for (const theme of THEMES) expect(Object.keys(theme.vars)).toEqual([...THEME_VAR_NAMES]);
  });
});

describe('applyTheme', () => {
  it('marks the root and sets every variable of the chosen theme', () => {
    applyTheme('cyberpunk');
    expect(root.getAttribute('data-theme')).toBe('cyberpunk');
    expect(root.style.getPropertyValue('--accent')).toBe('#fcee0a');
    expect(root.style.getPropertyValue('--border-medium')).toBe('rgba(255, 0, 85, 0.3)');
    expect(root.style.getPropertyValue('--scrollbar-thumb')).toBe('#ff0055');
  });

  it('replaces the variables of the theme drawn before', () => {
    applyTheme('dracula');
    applyTheme('nord');
    const nord = THEMES.find((t) => t.id === 'nord')!;
    for (const name of THEME_VAR_NAMES) expect(root.style.getPropertyValue(name)).toBe(nord.vars[name]);
  });

  it.each(['no-such-theme', '', 'NOIR'])('draws noir for an id that names no theme (%j)', (id) => {
    applyTheme('gruvbox');
    applyTheme(id);
    expect(root.getAttribute('data-theme')).toBe('noir');
    for (const name of THEME_VAR_NAMES) expect(root.style.getPropertyValue(name)).toBe(THEMES[0].vars[name]);
  });
});
