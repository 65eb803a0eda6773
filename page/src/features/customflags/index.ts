// Custom options: the "Add Custom Parameter" form and the record it puts first in
// the live option list.
export { CustomFlagModal } from './CustomFlagModal';
export type { CustomFlagModalProps } from './CustomFlagModal';
export { addCustomFlag } from './addCustomFlag';
export type { FlagListUpdates } from './addCustomFlag';
export { buildCustomFlag, CUSTOM_CONTROL_TYPES, INITIAL_CUSTOM_FLAG_FORM } from './customFlagForm';
export type { CustomControlType, CustomFlagForm } from './customFlagForm';
