import { useMemo } from 'react';
import type { ReactNode } from 'react';
import { Box, Folder, Palette, Play, Radio, ScanLine, Sparkles, Square } from 'lucide-react';
import type { BinaryAsset, ModelAsset, ScanResult, SystemInfoSource } from '../../bridge';
import { binaryChoices, binaryLabel, modelChoices } from './choices';
import { ModelPicker } from './ModelPicker';
import { LiveSystemChips } from './SystemChips';
import { TabStrip } from './TabStrip';
import { TAB_ACTIONS } from './actions';
import type { ActionTable } from './actions';
import type { WorkspaceTab } from './types';

export const LOGO_URL = `${import.meta.env.BASE_URL}icon.png`;

export interface HeaderBarProps {
  binaryPath: string;
  /** The model path (the model option's value, on or off); empty when none. */
  modelPath: string;
  /** The last scan result, null before the first answer. */
  assets: ScanResult | null;
  /** The system answers; the chips alone draw again when they change. */
  systemInfo: SystemInfoSource;
  isRunning: boolean;
  /** The server's last run ended with a failure. */
  serverFailed?: boolean;
  activeTab: WorkspaceTab;
  /** The fit badge shown beside the model caption, when there is one. */
  fitBadge?: ReactNode;
  /** The page's actions; the header's buttons run them. */
  actions: ActionTable;
  onSelectDiscoveredBinary: (binary: BinaryAsset) => void;
  onSelectDiscoveredModel: (model: ModelAsset, optionId: string) => void;
}

const SELECT =
  'w-full min-w-0 cursor-pointer truncate rounded border border-slate-800 bg-[#06080d] px-2 py-1 font-mono text-[11px] text-slate-200 outline-none focus:border-amber-500/50';
const BUTTON =
  'flex h-9 shrink-0 items-center gap-1.5 rounded-md border border-slate-800 bg-[#0e121a] px-3 text-xs font-semibold text-slate-300 transition-colors hover:border-slate-600 hover:text-white';

// Below this width the brand's subtitle and the dialog buttons' captions give
// way (the buttons keep their icon and tooltip), so that the executable and
// model selectors keep room to show a name.
const CAPTION = 'hidden min-[1440px]:inline';

function Brand() {
  return (
    <div className="flex min-w-0 shrink items-center gap-3">
      <img src={LOGO_URL} alt="Tessaly Llama" className="h-9 w-9 rounded-lg" draggable={false} />
      <div className="flex min-w-0 flex-col">
        <div className="flex items-center gap-2">
          <span className="text-base font-extrabold tracking-tight text-white">Orvane</span>
          <span className="rounded border border-amber-500/30 bg-amber-500/10 px-1.5 font-mono text-[9px] font-bold text-amber-400">
            v{__ORVANE_VERSION__.split('.').slice(0, 2).join('.')}
          </span>
        </div>
        <span className={`${CAPTION} truncate text-[10px] text-slate-500`} data-testid="brand-subtitle">
          Universal Control Center &amp; Model Server Manager
        </span>
      </div>
    </div>
  );
}

/** The header: brand, executable and model selectors, dialog buttons and the server button; below, tabs and system chips. */
export function HeaderBar(props: HeaderBarProps) {
  const { binaryPath, modelPath, assets, isRunning, actions } = props;
  const binaries = binaryChoices(assets, binaryPath);
  const models = useMemo(() => modelChoices(assets, modelPath), [assets, modelPath]);
  const modelCount = assets?.models.length ?? 0;

  return (
    <header className="noir-panel relative z-30 flex shrink-0 flex-col border-x-0 border-t-0 shadow-2xl" data-testid="header">
      <div className="flex items-center gap-3 px-4 py-2.5">
        <Brand />

        <div className="flex min-w-[17.5rem] flex-1 items-center gap-2 rounded-lg border border-slate-800 bg-[#0d1017] px-3 py-1.5">
          <Folder size={15} className="shrink-0 text-amber-500" aria-hidden />
          <div className="flex min-w-0 flex-1 flex-col gap-0.5">
            <span id="binary-caption" className="text-[9px] font-bold uppercase tracking-wider text-slate-500">
              Binary Executable
            </span>
            <select
              className={SELECT}
              value={binaryPath}
              aria-labelledby="binary-caption"
              onChange={(e) => {
                const chosen = binaries.find((b) => b.path === e.target.value);
                if (chosen) props.onSelectDiscoveredBinary(chosen);
              }}
              data-testid="binary-select"
            >
              {binaryPath === '' && <option value="">Select executable...</option>}
              {binaries.map((b, i) => (
                <option key={`${i}:${b.path}`} value={b.path}>
                  {binaryLabel(b)}
                </option>
              ))}
            </select>
          </div>
          <button
            type="button"
            onClick={() => actions.run('selectBinary')}
            className="shrink-0 self-end rounded border border-slate-700 bg-[#0e121a] px-2 py-1 text-[11px] font-semibold text-slate-300 hover:text-white"
            data-testid="binary-browse"
          >
            Browse
          </button>
        </div>

        <div className="flex min-w-[13.5rem] flex-1 items-center gap-2 rounded-lg border border-slate-800 bg-[#0d1017] px-3 py-1.5">
          <Box size={15} className="shrink-0 text-amber-500" aria-hidden />
          <div className="flex min-w-0 flex-1 flex-col gap-0.5">
            <span className="flex items-center gap-2">
              <span id="model-caption" className="text-[9px] font-bold uppercase tracking-wider text-slate-500">
                Model Weights (-m)
              </span>
              {props.fitBadge}
            </span>
            <ModelPicker
              models={models}
              value={modelPath}
              label="Model Weights (-m)"
              placeholder="Select GGUF model..."
              onChoose={(chosen) => props.onSelectDiscoveredModel(chosen, 'model')}
              testId="model-select"
            />
          </div>
        </div>

        <div className="flex shrink-0 items-center gap-2">
          <button
            type="button"
            className={BUTTON}
            title="Download verified top GGUF models from Hugging Face"
            onClick={() => actions.run('openDownloads')}
            data-testid="btn-get-models"
          >
            <Sparkles size={14} className="text-cyan-400" aria-hidden />
            <span className={CAPTION}>Get Models</span>
          </button>
          <button
            type="button"
            className={BUTTON}
            title="Copy endpoint and integration config for external apps (VS Code, LibreChat, Python)"
            onClick={() => actions.run('openConnect')}
            data-testid="btn-connect"
          >
            <Radio size={14} className="text-emerald-400" aria-hidden />
            <span className={CAPTION}>Connect App</span>
          </button>
          <button
            type="button"
            className={BUTTON}
            title="Open Asset Vault to browse all detected models"
            onClick={() => actions.run('openVault')}
            aria-label={`Vault (${modelCount})`}
            data-testid="btn-vault"
          >
            <ScanLine size={14} className="text-amber-400" aria-hidden />
            <span className={CAPTION}>Vault </span>({modelCount})
          </button>
          <button
            type="button"
            className={BUTTON}
            title="Change UI Theme"
            onClick={() => actions.run('openThemes')}
            data-testid="btn-theme"
          >
            <Palette size={14} className="text-amber-400" aria-hidden />
            <span className={CAPTION}>Theme</span>
          </button>
          {isRunning ? (
            <button
              type="button"
              onClick={() => actions.run('stopServer')}
              className="flex h-9 shrink-0 live-pulse items-center gap-2 rounded-md bg-red-600 px-4 text-xs font-extrabold tracking-wide text-white shadow-lg shadow-red-900/40 hover:bg-red-500"
              data-testid="btn-server"
            >
              <Square size={13} fill="currentColor" aria-hidden />
              STOP SERVER
            </button>
          ) : (
            <button
              type="button"
              onClick={() => actions.run('startServer')}
              className="flex h-9 shrink-0 items-center gap-2 rounded-md bg-gradient-to-r from-amber-500 to-orange-500 px-4 text-xs font-extrabold tracking-wide text-black shadow-lg shadow-amber-900/30 hover:brightness-110"
              data-testid="btn-server"
            >
              <Play size={13} fill="currentColor" aria-hidden />
              START SERVER
            </button>
          )}
        </div>
      </div>

      <div className="flex items-center justify-between gap-3 border-t border-white/5 px-4 py-1.5">
        <TabStrip
          activeTab={props.activeTab}
          onSelectTab={(tab) => actions.run(TAB_ACTIONS[tab])}
          isRunning={isRunning}
          serverFailed={props.serverFailed}
        />
        <LiveSystemChips source={props.systemInfo} />
      </div>
    </header>
  );
}
