import { apiBridge, hasDesktopHost } from '../bridge';
import type { SaveRequest } from '../bridge';
import type { ValueModel } from '../model/types';
import { buildExport } from './buildExport';
import { ScriptBuildError } from './quoting';
import type { ExportKind } from './types';

export interface ExportDeps {
  saveFile(request: SaveRequest): Promise<string | null>;
  /** True when a host (the desktop shell or window.orvaneAPI) answers for the save. */
  hasHost(): boolean;
  download(fileName: string, content: string): void;
  alert(text: string): void;
  now(): Date;
}

function anyHost(): boolean {
  const other = (globalThis as { orvaneAPI?: unknown }).orvaneAPI;
  return hasDesktopHost() || (typeof other === 'object' && other !== null);
}

/** Offers the text as a browser download (UTF-8, no byte-order mark of its own). */
export function browserDownload(fileName: string, content: string): void {
  const blob = new Blob([content], { type: 'text/plain;charset=utf-8' });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

export const defaultExportDeps: ExportDeps = {
  saveFile: (request) => apiBridge.saveFile(request),
  hasHost: anyHost,
  download: browserDownload,
  alert: (text) => window.alert(text),
  now: () => new Date(),
};

/**
 * Builds the file for the kind and hands it to the host's save. Without any
 * host the text is downloaded instead; with a host no answer means the user
 * cancelled. A script that cannot be written correctly is refused with its reason.
 */
export async function exportScript(kind: ExportKind, model: ValueModel, deps: ExportDeps = defaultExportDeps): Promise<void> {
  let file;
  try {
    file = buildExport(kind, model, deps.now());
  } catch (error) {
    if (error instanceof ScriptBuildError) {
      deps.alert(`Could not export run_orvane.${kind}: ${error.message}`);
      return;
    }
    throw error;
  }
  const saved = await deps.saveFile({ defaultPath: file.fileName, content: file.content, filters: file.filters });
  if (saved !== null && saved !== undefined) return;
  if (deps.hasHost()) return;
  deps.download(file.fileName, file.content);
}
