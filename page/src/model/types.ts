import type { FlagDefinition, FlagValue } from '../catalogue';

/** Option id to value. Entries are never removed; an empty text or false counts as set. */
export type FlagValues = Readonly<Record<string, FlagValue>>;
/** Option id to switched-on mark; a missing id is off. */
export type EnabledFlags = Readonly<Record<string, boolean>>;
export type FlagList = readonly FlagDefinition[];

/** The part of the page's state that decides the server's command line. */
export interface ValueModel {
  readonly binaryPath: string;
  readonly flags: FlagList;
  readonly flagValues: FlagValues;
  readonly enabledFlags: EnabledFlags;
}
