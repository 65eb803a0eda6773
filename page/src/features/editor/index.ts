// The option editor, the "flags" tab: the category sidebar and the options grid.
// It reads the option list, values and switches from the settings provider and
// changes them through its actions; App holds its category and search
// (useEditorState) so that they outlast a visit to another tab.
export { OptionEditor } from './OptionEditor';
export type { OptionEditorProps } from './OptionEditor';
export { useEditorState } from './useEditorState';
export type { EditorState } from './useEditorState';
export { CategorySidebar } from './CategorySidebar';
export type { CategorySidebarProps } from './CategorySidebar';
export { FlagCard } from './FlagCard';
export type { FlagCardProps } from './FlagCard';
export { CATEGORY_ICONS, categoryIcon } from './categoryIcons';
export { ALL_CATEGORIES, FLAG_COPY_FEEDBACK_MS, activeCount, categoryCounts, filterFlags, shownValue } from './filterFlags';
