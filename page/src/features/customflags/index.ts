/**
 * Custom options: the "Add Custom Parameter" form.
 *
 *   CustomFlagModal(props: {
 *     isOpen: boolean;
 *     onClose(): void;
 *     addCustomFlag(record: FlagDefinition): void;  // useFlagImports(settings).addCustomFlag
 *   })
 *   Render it always (not only while open): closed, it draws nothing but keeps
 *   the form's entries for the next opening. Escape calls onClose while open.
 *
 *   addCustomFlag(model: Pick<Settings, 'setFlags' | 'updateEnabledFlags' | 'updateFlagValues'>, record: FlagDefinition): void
 *     puts the record first in the live list, switches its id on and stores its defaultValue.
 *   buildCustomFlag(form: CustomFlagForm): FlagDefinition | null   // null while long flag or label is blank
 */
export { CustomFlagModal } from './CustomFlagModal';
export type { CustomFlagModalProps } from './CustomFlagModal';
export { addCustomFlag } from './addCustomFlag';
export type { FlagListUpdates } from './addCustomFlag';
export { buildCustomFlag, CUSTOM_CONTROL_TYPES, INITIAL_CUSTOM_FLAG_FORM } from './customFlagForm';
export type { CustomControlType, CustomFlagForm } from './customFlagForm';
