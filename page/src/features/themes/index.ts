export { THEMES, THEME_VAR_NAMES } from './themes';
export { applyTheme, themeById } from './applyTheme';
export { ThemeModal } from './ThemeModal';
export type { ThemeModalProps } from './ThemeModal';
export type { Theme, ThemeVarName, ThemeVars } from './types';
