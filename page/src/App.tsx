import { useCallback } from 'react';
import { exportScript } from './export';
import type { ExportKind } from './export';
import { CommandBar } from './features/commandbar';
import { useSettings } from './model/useSettings';

const LOGO_URL = `${import.meta.env.BASE_URL}icon.png`;

export default function App() {
  const settings = useSettings();
  const { binaryPath, flags, flagValues, enabledFlags } = settings;
  const onExportScript = useCallback(
    (kind: ExportKind) => exportScript(kind, { binaryPath, flags, flagValues, enabledFlags }),
    [binaryPath, flags, flagValues, enabledFlags],
  );

  return (
    <div className="flex h-full flex-col bg-[#050608] text-slate-100">
      <header className="noir-panel flex shrink-0 items-center gap-3 border-x-0 border-t-0 px-5 py-3 shadow-lg">
        <img src={LOGO_URL} alt="" className="h-7 w-7 rounded-md" draggable={false} />
        <span className="text-sm font-bold uppercase tracking-[0.2em] text-amber-500">Orvane</span>
      </header>
      <main className="relative flex min-h-0 flex-1 flex-col overflow-hidden" />
      <CommandBar
        binaryPath={binaryPath}
        flags={flags}
        flagValues={flagValues}
        enabledFlags={enabledFlags}
        onExportScript={onExportScript}
        isVisible={settings.showCommandBar}
        onToggleVisible={settings.toggleCommandBar}
      />
    </div>
  );
}
