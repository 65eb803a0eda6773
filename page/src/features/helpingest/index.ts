// Help ingest: reading an executable's `--help` text into option records and
// merging them into the live option list by long flag.
export { HelpModal } from './HelpModal';
export type { HelpModalProps, IngestStatus } from './HelpModal';
export { useFlagImports, importFlags } from './useFlagImports';
export type { FlagImports } from './useFlagImports';
export { idFromFlag, labelFromFlag, normalizeFlag, parseHelpText } from './parseHelpText';
export type { DraftFlag, ParsedFlag } from './parseHelpText';
export { inferFlagType } from './inferFlagType';
export type { InferredType } from './inferFlagType';
export { HELP_SECTION_RULES } from './sectionRules';
export type { HelpSectionRule } from './sectionRules';
export { mergeImportedFlags } from './importFlags';
