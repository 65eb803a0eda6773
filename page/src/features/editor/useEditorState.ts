import { useMemo, useState } from 'react';
import { ALL_CATEGORIES } from './filterFlags';

/** The option editor's selection: kept by the page root so it lasts while other tabs are shown. */
export interface EditorState {
  /** A category id or "all". */
  activeCategory: string;
  setActiveCategory(category: string): void;
  searchQuery: string;
  setSearchQuery(text: string): void;
}

/** Starts with every category and an empty search; neither is stored between runs. */
export function useEditorState(): EditorState {
  const [activeCategory, setActiveCategory] = useState<string>(ALL_CATEGORIES);
  const [searchQuery, setSearchQuery] = useState('');
  return useMemo(() => ({ activeCategory, setActiveCategory, searchQuery, setSearchQuery }), [activeCategory, searchQuery]);
}
