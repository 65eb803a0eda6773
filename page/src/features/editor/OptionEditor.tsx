import { memo } from 'react';
import { useOptionSettings, useSettingsActions } from '../../model/SettingsProvider';
import { CategorySidebar } from './CategorySidebar';
import type { BrowseHandlers } from './editors/editorProps';
import { OptionsGrid } from './OptionsGrid';
import { useEditorState } from './useEditorState';
import type { EditorState } from './useEditorState';

export interface OptionEditorProps extends BrowseHandlers {
  /**
   * The category and search selection from `useEditorState()` held by the page
   * root, so it lasts while another tab is shown. Without it the editor keeps
   * its own, which starts over each time the editor is shown.
   */
  editorState?: EditorState;
}

/**
 * The "flags" tab: the category sidebar and the options grid beside it. The
 * option list, values and switches come from the settings provider, so the
 * editor is drawn again only when they, or its own props, change.
 */
export const OptionEditor = memo(function OptionEditor({ onBrowseFile, onBrowseDirectory, editorState }: OptionEditorProps) {
  const ownState = useEditorState();
  const { activeCategory, setActiveCategory, searchQuery, setSearchQuery } = editorState ?? ownState;
  const { flags, flagValues, enabledFlags } = useOptionSettings();
  const { setFlagEnabled, setFlagValue, resetAllFlags } = useSettingsActions();

  return (
    <div className="flex h-full min-h-0 flex-1" data-testid="option-editor">
      <CategorySidebar
        activeCategory={activeCategory}
        onSelectCategory={setActiveCategory}
        searchQuery={searchQuery}
        onSearchChange={setSearchQuery}
        flags={flags}
        enabledFlags={enabledFlags}
        onResetAll={resetAllFlags}
      />
      <OptionsGrid
        flags={flags}
        flagValues={flagValues}
        enabledFlags={enabledFlags}
        activeCategory={activeCategory}
        searchQuery={searchQuery}
        onSearchChange={setSearchQuery}
        onToggle={setFlagEnabled}
        onChangeValue={setFlagValue}
        onBrowseFile={onBrowseFile}
        onBrowseDirectory={onBrowseDirectory}
      />
    </div>
  );
});
