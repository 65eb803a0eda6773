import type { FlagDefinition, FlagValue } from '../../catalogue';
import { isBlankText } from '../../lib/text';

/** The control types the form offers, in the order of its list. */
export const CUSTOM_CONTROL_TYPES = [
  { type: 'string', label: 'String' },
  { type: 'number', label: 'Number' },
  { type: 'boolean', label: 'Boolean Switch' },
  { type: 'file', label: 'File Browser' },
  { type: 'directory', label: 'Directory Browser' },
] as const;

export type CustomControlType = (typeof CUSTOM_CONTROL_TYPES)[number]['type'];

/** The form's fields, as the user typed them. */
export interface CustomFlagForm {
  longFlag: string;
  shortFlag: string;
  label: string;
  category: string;
  controlType: CustomControlType;
  defaultValue: string;
  description: string;
}

export const INITIAL_CUSTOM_FLAG_FORM: Readonly<CustomFlagForm> = Object.freeze({
  longFlag: '--',
  shortFlag: '-',
  label: '',
  category: 'custom',
  controlType: 'string',
  defaultValue: '',
  description: '',
});

const FALLBACK_DESCRIPTION = 'User defined custom flag';

/** The long flag as entered when it begins with "--", else "--" and the text without its leading hyphens. */
export function customLongFlag(text: string): string {
  return text.startsWith('--') ? text : `--${text.replace(/^-+/, '')}`;
}

/** None for a blank text or a lone "-"; otherwise the text, with a "-" put in front when it lacks one. */
export function customShortFlag(text: string): string | undefined {
  if (isBlankText(text) || text === '-') return undefined;
  return text.startsWith('-') ? text : `-${text}`;
}

/**
 * The number the text begins with (leading blanks skipped), else 0. A text
 * such as "Infinity" gives 0 too: the value is stored as JSON and written on
 * the command line, where no infinite number can stand.
 */
function leadingNumber(text: string): number {
  const read = Number.parseFloat(text);
  return Number.isFinite(read) ? read : 0;
}

export function customDefaultValue(type: CustomControlType, text: string): FlagValue {
  if (type === 'number') return leadingNumber(text);
  if (type === 'boolean') return text === 'true';
  return text;
}

/** Shown in the form when the long flag would be "--" alone, which the server reads as the end of its options. */
export const MSG_BARE_LONG_FLAG = 'A long flag needs at least one character after "--".';

/** Why the form cannot be added as it stands, or null when it can (blank fields are left to the form's own check). */
export function customFlagProblem(form: CustomFlagForm): string | null {
  if (isBlankText(form.longFlag)) return null;
  return customLongFlag(form.longFlag) === '--' ? MSG_BARE_LONG_FLAG : null;
}

/** The option record the form describes, or null while the long flag or the label is blank or the flag is a bare "--". */
export function buildCustomFlag(form: CustomFlagForm): FlagDefinition | null {
  if (isBlankText(form.longFlag) || isBlankText(form.label)) return null;
  if (customFlagProblem(form) !== null) return null;
  const flag = customLongFlag(form.longFlag);
  const short = customShortFlag(form.shortFlag);
  return {
    id: `custom_${flag.slice(2).replace(/-/g, '_')}`,
    flag,
    ...(short !== undefined ? { short } : {}),
    name: form.label,
    category: form.category,
    type: form.controlType,
    description: form.description === '' ? FALLBACK_DESCRIPTION : form.description,
    detailedHelp: form.description,
    defaultValue: customDefaultValue(form.controlType, form.defaultValue),
  };
}
