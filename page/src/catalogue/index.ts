export { CATEGORIES } from './categories';
export { DEFAULT_FLAGS } from './flags';
export { PRESETS } from './presets';
export { deepFreeze } from './deepFreeze';
export type { FileFilter, FlagCategory, FlagDefinition, FlagType, FlagValue, Preset } from './types';
