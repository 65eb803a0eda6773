/** One option category of the editor's sidebar. */
export interface FlagCategory {
  readonly id: string;
  readonly label: string;
  readonly iconName: string;
  readonly desc: string;
}

export type FlagType = 'number' | 'boolean' | 'string' | 'file' | 'enum' | 'directory';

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
