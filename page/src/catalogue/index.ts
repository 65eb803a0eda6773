export { CATEGORIES } from './categories';
export { DEFAULT_FLAGS } from './flags';
export { PRESETS } from './presets';
export { deepFreeze } from './deepFreeze';
export { FLAG_TYPES, unknownKind } from './types';
export type { FileFilter, FlagCategory, FlagDefinition, FlagType, FlagValue, Preset } from './types';
export { EARLIER_KINDS, RETIRED_FLAGS } from './earlier';
export type { OptionKind, RetiredFlag } from './earlier';
