/** The names of the twenty colour variables a theme sets on the document root. */
export type ThemeVarName =
  | '--bg-root'
  | '--bg-main'
  | '--bg-panel'
  | '--bg-card'
  | '--bg-card-active'
  | '--bg-input'
  | '--bg-input-subtle'
  | '--border-subtle'
  | '--border-medium'
  | '--accent'
  | '--accent-hover'
  | '--accent-bg'
  | '--accent-border'
  | '--accent-text'
  | '--accent-contrast'
  | '--secondary-accent'
  | '--text-primary'
  | '--text-secondary'
  | '--text-muted'
  | '--scrollbar-thumb';

export type ThemeVars = Readonly<Record<ThemeVarName, string>>;

export interface Theme {
  /** Key of the theme: the stored id and the root element's data-theme. */
  readonly id: string;
  /** Title on the theme's card. */
  readonly name: string;
  /** One line under the title. */
  readonly description: string;
  /** Signature colour: swatch dot and border, card border and glow when current. */
  readonly previewColor: string;
  /** Swatch background. */
  readonly previewBg: string;
  readonly vars: ThemeVars;
}
