import type { DialogFilter } from '../bridge';

export type ExportKind = 'bat' | 'ps1' | 'sh' | 'json';
export const EXPORT_KINDS: readonly ExportKind[] = ['bat', 'ps1', 'sh', 'json'];

/** A file ready for the save dialog. */
export interface ExportFile {
  fileName: string;
  content: string;
  filters: DialogFilter[];
}
