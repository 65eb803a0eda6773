/**
 * The option editor: the "flags" tab's category sidebar and options grid.
 *
 *   OptionEditor(props: {                  // inside a SettingsProvider
 *     onBrowse(flag: FlagDefinition): void;  // the vault's browseForOption
 *     editorState?: EditorState;             // from useEditorState(), held by App
 *   })
 *
 *   useEditorState(): EditorState
 *     { activeCategory: string ("all" or a category id); setActiveCategory(id);
 *       searchQuery: string; setSearchQuery(text) }
 *
 * The category and search selection lives as long as the page: App calls
 * useEditorState() once and passes it as `editorState`, so leaving the tab and
 * coming back shows the same category and search. Without it the editor keeps
 * its own selection, which starts over whenever the editor is mounted.
 *
 * The list, values and switches are read from the settings provider; edits go
 * through its setFlagValue / setFlagEnabled (functional updates), "Reset All"
 * through its resetAllFlags.
 */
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
