import type { DialogFilter } from './types';

/**
 * The native dialogs take bare extensions: "*.gguf" and "gguf" both become
 * "gguf", a leading "*" without a dot is dropped, and "*" alone stays the
 * wildcard that matches every file.
 */
export function rewriteExtension(extension: string): string {
  if (extension === '*') return extension;
  if (extension.startsWith('*.')) return extension.slice(2);
  if (extension.startsWith('*')) return extension.slice(1);
  return extension;
}

export function rewriteFilters(filters: readonly DialogFilter[]): DialogFilter[] {
  return filters.map((filter) => ({
    name: filter.name,
    extensions: filter.extensions.map(rewriteExtension),
  }));
}
