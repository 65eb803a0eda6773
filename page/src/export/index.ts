export { buildExport, launchScript } from './buildExport';
export { exportScript, browserDownload, defaultExportDeps } from './exportScript';
export type { ExportDeps } from './exportScript';
export { ScriptBuildError } from './quoting';
export { EXPORT_KINDS } from './types';
export type { ExportFile, ExportKind } from './types';
