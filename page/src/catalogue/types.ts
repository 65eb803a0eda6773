/** One option category of the editor's sidebar. */
export interface FlagCategory {
  readonly id: string;
  readonly label: string;
  readonly iconName: string;
  readonly desc: string;
}

/**
 * The kinds of option, once: the type below and the check of stored records both
 * come from this list.
 * - "boolean": a bare switch; true writes the long option alone.
 * - "paired": a switch with two forms (`--jinja`, `--no-jinja`); true writes `flag`,
 *   false writes `offFlag`.
 * - "number", "string", "file", "directory": the long option and its value.
 * - "enum": the long option and one of `options`.
 */
export const FLAG_TYPES = ['number', 'boolean', 'paired', 'string', 'file', 'enum', 'directory'] as const;

export type FlagType = (typeof FLAG_TYPES)[number];

/** The end of a `switch` over the kinds that the compiler proves is never reached. */
export function unknownKind(kind: never): never {
  throw new Error(`Unknown option kind: ${String(kind)}`);
}

export interface FileFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

export type FlagValue = number | string | boolean;

/** One server option; built-in, imported and custom options share this record. */
export interface FlagDefinition {
  readonly id: string;
  readonly flag: string;
  readonly short?: string;
  readonly name: string;
  readonly category: string;
  readonly type: FlagType;
  /** The opposite form of a "paired" option (`--no-jinja` for `--jinja`); present exactly for that kind. */
  readonly offFlag?: string;
  readonly defaultValue?: FlagValue;
  readonly min?: number;
  readonly max?: number;
  readonly step?: number;
  readonly unit?: string;
  readonly options?: readonly string[];
  readonly isServerOnly?: boolean;
  readonly quickAction?: boolean;
  readonly fileFilters?: readonly FileFilter[];
  readonly description: string;
  readonly detailedHelp?: string;
}

export interface Preset {
  readonly id: string;
  readonly name: string;
  readonly description: string;
  readonly values: Readonly<Record<string, FlagValue>>;
  readonly enabledFlags: Readonly<Record<string, true>>;
}
