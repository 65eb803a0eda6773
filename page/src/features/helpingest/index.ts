/**
 * Help ingest: reading `--help` output into option records and merging them
 * into the live option list.
 *
 *   HelpModal(props: {
 *     isOpen: boolean;
 *     onClose(): void;
 *     binaryPath: string;                          // settings.binaryPath ("" when none)
 *     importFlags(parsed: FlagDefinition[]): void; // useFlagImports(settings).importFlags
 *   })
 *   Render it always (not only while open): closed, it draws nothing but keeps
 *   its text and status for the next opening. Escape calls onClose while open.
 *
 *   useFlagImports(settings: Pick<Settings, 'setFlags' | 'updateEnabledFlags' | 'updateFlagValues'>): {
 *     importFlags(parsed: readonly FlagDefinition[]): void;   // merge by long flag, values/switches untouched
 *     addCustomFlag(record: FlagDefinition): void;            // put first, switch on, store record.defaultValue
 *   }
 *
 *   parseHelpText(text: string): ParsedFlag[]      // one record per option line; `aliases` lists a line's long forms
 *   inferFlagType(placeholder: string, flag: string, description: string): { type: FlagType; options?: string[] }
 *   labelFromFlag(flag: string): string
 *   normalizeFlag(record: DraftFlag, category: string): FlagDefinition
 *   mergeImportedFlags(current, imported): FlagDefinition[]  // the pure merge behind importFlags;
 *     a matched built-in keeps its id, name, category and place (see importFlags.ts)
 *   importFlags(model: Pick<Settings, 'setFlags'>, parsed): void
 */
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
