import { hostPlatform, hostScanFolders } from '../../bridge/hostPlatform';

/** The Windows host's footer names the scan's folders by their programs, as the vault always has. */
const WINDOWS_FOLDERS = 'Downloads, Models, Ollama, LM Studio, HuggingFace, WinGet';
/** After the listed folders on a Linux host: what else the scan searches. */
const ALSO_SCANNED = ['the folders on PATH', 'the folder Orvane was started in'];

/**
 * The folders the scan searches, in the vault's footer. On Linux these are the folders
 * the shell reports, the user's own and the two searched beside them; the whole list is
 * in the tooltip when it does not fit.
 */
export function scannedFoldersText(customFolders: readonly string[]): string {
  const listed = hostPlatform() === 'posix' ? hostScanFolders() : null;
  if (listed === null) return WINDOWS_FOLDERS;
  return [...listed, ...customFolders, ...ALSO_SCANNED].join(', ');
}

export function ScannedFolders({ customFolders }: { customFolders: readonly string[] }) {
  const text = scannedFoldersText(customFolders);
  return (
    <p className="min-w-0 flex-1 truncate text-[11px] text-slate-400" title={text} data-testid="vault-scanned">
      <span className="font-semibold text-slate-300">Scanned folders:</span> <span className="font-mono">{text}</span>
    </p>
  );
}
