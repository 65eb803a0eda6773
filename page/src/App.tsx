import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { CSSProperties } from 'react';
import { apiBridge, hostPlatform } from './bridge';
import { PRESETS } from './catalogue';
import { exportScript } from './export';
import type { ExportKind } from './export';
import { CommandBar } from './features/commandbar';
import { ConsoleTab, useServerControl } from './features/console';
import { CustomFlagModal } from './features/customflags';
import { DownloaderModal } from './features/downloads';
import { OptionEditor, useEditorState } from './features/editor';
import { HelpModal, useFlagImports } from './features/helpingest';
import { ChatPlayground } from './features/playground';
import { ConnectModal } from './features/connect';
import { applyTheme, ThemeModal } from './features/themes';
import type { ThemeModalProps } from './features/themes';
import { useSystemInfo } from './features/system';
import { AssetVaultModal, useAssets, VramFitBadge } from './features/vault';
import type { AssetVaultModalProps } from './features/vault';
import {
  AboutModal,
  ALL_DIALOGS_CLOSED,
  bindActions,
  DIALOG_IDS,
  HeaderBar,
  LLAMA_CPP_REPOSITORY_URL,
  MenuBar,
  tabButtonId,
  tabShownBy,
  useShortcuts,
  WORK_AREA_ID,
} from './features/workspace';
import type { ActionId, DialogId, MenuId, WorkspaceTab } from './features/workspace';
import {
  SettingsProvider,
  useCurrentTheme,
  useCustomFolders,
  useLiveSettings,
  useOptionSettings,
  useSettingsActions,
  useShowCommandBar,
} from './model/SettingsProvider';
import { buildCommandArgs } from './model/commandArgs';
import { servedAs } from './model/servedAs';

// Copied command lines are quoted for the shell of the host the program runs on, and
// the scripts of that host come first among the exports.
const HOST_PLATFORM = hostPlatform();

function openExternal(url: string): void {
  // A failed open shows nothing.
  apiBridge.openExternal(url).catch(() => undefined);
}

/** Draws the current theme before the first paint and again whenever it changes. */
function ThemeDrawer() {
  const currentTheme = useCurrentTheme();
  useLayoutEffect(() => applyTheme(currentTheme), [currentTheme]);
  return null;
}

function ThemeDialog(props: Omit<ThemeModalProps, 'currentTheme' | 'onSelectTheme'>) {
  const currentTheme = useCurrentTheme();
  const { setCurrentTheme } = useSettingsActions();
  return <ThemeModal {...props} currentTheme={currentTheme} onSelectTheme={setCurrentTheme} />;
}

function VaultDialog(props: Omit<AssetVaultModalProps, 'customFolders'>) {
  return <AssetVaultModal {...props} customFolders={useCustomFolders()} />;
}

/**
 * A tab panel kept while another is shown: its contents are neither drawn, laid out
 * nor reached with the keyboard, and keep what they had. It lies beneath the page, so
 * the shown panel above it takes the pointer, and it is hidden from screen readers
 * (aria-hidden) as well. No inherited property changes, which would make the engine
 * work out the style of every element of the panel again at each switch.
 */
const HIDDEN_PANEL: CSSProperties = { contentVisibility: 'hidden', zIndex: -1 };

/**
 * Puts the focus on the shown tab's first control (the options' search, the console's
 * log, the chat's prompt): the element marked `data-tab-landing` in the panel that is
 * not hidden.
 */
function focusTabLanding(area: HTMLElement | null): void {
  const target = area?.querySelector<HTMLElement>(':scope > :not([aria-hidden="true"]) [data-tab-landing]');
  target?.focus();
}

export default function App() {
  return (
    <SettingsProvider>
      <ThemeDrawer />
      <Workspace />
    </SettingsProvider>
  );
}

function Workspace() {
  // What is drawn here reads the option list and the command box switch; the
  // theme and the vault's folders are read by the parts that show them.
  const options = useOptionSettings();
  const { binaryPath, flags, flagValues, enabledFlags } = options;
  // How the server is started decides which model the playground and the snippets name.
  const served = useMemo(
    () => servedAs(buildCommandArgs(flags, flagValues, enabledFlags, binaryPath)),
    [flags, flagValues, enabledFlags, binaryPath],
  );
  const showCommandBar = useShowCommandBar();
  const settingsActions = useSettingsActions();
  // The hooks below read the settings of the moment they act.
  const settings = useLiveSettings();

  const [activeTab, setActiveTab] = useState<WorkspaceTab>('flags');
  const [dialogs, setDialogs] = useState(ALL_DIALOGS_CLOSED);
  const [openMenu, setOpenMenu] = useState<MenuId | null>(null);
  const openDialog = useCallback((id: DialogId) => setDialogs((d) => (d[id] ? d : { ...d, [id]: true })), []);
  const closeDialog = useCallback((id: DialogId) => setDialogs((d) => (d[id] ? { ...d, [id]: false } : d)), []);
  const showConsole = useCallback(() => setActiveTab('terminal'), []);
  // A tab shown by its key (F1 to F3) takes the focus into it. (From the View menu the
  // focus goes back to the menu's title, as a desktop menu's does.)
  const workArea = useRef<HTMLElement>(null);
  const [landing, setLanding] = useState(0);
  const afterShortcut = useCallback((id: ActionId) => {
    if (tabShownBy(id) !== undefined) setLanding((n) => n + 1);
  }, []);
  useEffect(() => {
    if (landing > 0) focusTabLanding(workArea.current);
  }, [landing]);

  // Start-up requests go out in this order: system info, running check, scan, then the
  // two event subscriptions (queued by the console after this round of effects); the
  // system info poll follows on its timer.
  const systemInfo = useSystemInfo(settings);
  const server = useServerControl(settings, showConsole);
  const assets = useAssets(settings);
  const flagImports = useFlagImports(settingsActions, settings);
  // The editor's category and search outlast a visit to another tab.
  const editorState = useEditorState();

  const onExportScript = useCallback(
    (kind: ExportKind) =>
      exportScript(kind, {
        binaryPath: settings.binaryPath,
        flags: settings.flags,
        flagValues: settings.flagValues,
        enabledFlags: settings.enabledFlags,
      }),
    [settings],
  );
  const runExport = useCallback(
    (kind: ExportKind) => {
      onExportScript(kind).catch((error: unknown) => console.error(`Export ${kind} failed:`, error));
    },
    [onExportScript],
  );

  const actions = useMemo(
    () =>
      bindActions({
        activeTab,
        showCommandBar,
        isRunning: server.isRunning,
        modelCount: assets.assets?.models.length ?? 0,
        openDialog,
        selectTab: setActiveTab,
        exportScript: runExport,
        openModel: assets.openModel,
        selectBinary: assets.selectBinary,
        toggleCommandBar: settingsActions.toggleCommandBar,
        resetAllFlags: settingsActions.resetAllFlags,
        openRepository: () => openExternal(LLAMA_CPP_REPOSITORY_URL),
        exit: () => window.close(),
        startServer: server.startServer,
        stopServer: server.stopServer,
      }),
    [
      activeTab,
      showCommandBar,
      server.isRunning,
      assets.assets,
      openDialog,
      runExport,
      assets.openModel,
      assets.selectBinary,
      settingsActions.toggleCommandBar,
      settingsActions.resetAllFlags,
      server.startServer,
      server.stopServer,
    ],
  );
  useShortcuts(actions, afterShortcut);

  const closers = useMemo(
    () => Object.fromEntries(DIALOG_IDS.map((id) => [id, () => closeDialog(id)])) as Record<DialogId, () => void>,
    [closeDialog],
  );

  return (
    <div className="flex h-full flex-col overflow-hidden bg-[#050608] text-slate-100">
      <MenuBar
        actions={actions}
        openMenu={openMenu}
        onOpenMenuChange={setOpenMenu}
        isRunning={server.isRunning}
        serverFailure={server.lastEnd?.failed ? server.lastEnd.detail : null}
        presets={PRESETS}
        onApplyPreset={settingsActions.applyPreset}
        host={HOST_PLATFORM}
      />
      <HeaderBar
        actions={actions}
        binaryPath={binaryPath}
        modelPath={options.activeModelPath}
        assets={assets.assets}
        systemInfo={systemInfo}
        isRunning={server.isRunning}
        serverFailed={server.lastEnd?.failed === true}
        activeTab={activeTab}
        onSelectTab={setActiveTab}
        fitBadge={<VramFitBadge modelPath={options.activeModelPath} models={assets.assets?.models ?? []} systemInfo={systemInfo} />}
        onSelectDiscoveredBinary={assets.selectDiscoveredBinary}
        onSelectDiscoveredModel={assets.selectDiscoveredModel}
      />
      <main
        ref={workArea}
        id={WORK_AREA_ID}
        role="tabpanel"
        aria-labelledby={tabButtonId(activeTab)}
        className="relative flex min-h-0 flex-1 flex-col overflow-hidden"
        data-testid="work-area"
      >
        {/* The option editor stays built while another tab is shown: coming back to it
            shows it as it was left, its scroll position too, instead of building every
            card again. */}
        <div
          className="absolute inset-0 flex flex-col"
          style={activeTab === 'flags' ? undefined : HIDDEN_PANEL}
          aria-hidden={activeTab === 'flags' ? undefined : true}
          data-testid="options-panel"
        >
          <OptionEditor onBrowseFile={assets.browseFlagFile} onBrowseDirectory={assets.browseFlagDirectory} editorState={editorState} />
        </div>
        {activeTab === 'terminal' && (
          <ConsoleTab
            logStore={server.logStore}
            isRunning={server.isRunning}
            lastEnd={server.lastEnd}
            onClearLogs={server.clearLogs}
            onStart={server.startServer}
            onStop={server.stopServer}
          />
        )}
        {activeTab === 'playground' && (
          <ChatPlayground
            serverHost={options.serverHost}
            serverPort={options.serverPort}
            apiKey={options.apiKey}
            isRunning={server.isRunning}
            routerMode={served.routerMode}
            chosenModel={options.activeModelPath}
          />
        )}
      </main>
      <CommandBar
        hostKind={HOST_PLATFORM}
        binaryPath={binaryPath}
        flags={flags}
        flagValues={flagValues}
        enabledFlags={enabledFlags}
        onExportScript={onExportScript}
        isVisible={showCommandBar}
        onToggleVisible={settingsActions.toggleCommandBar}
      />

      <HelpModal isOpen={dialogs.helpIngest} onClose={closers.helpIngest} binaryPath={binaryPath} onImportFlags={flagImports.importFlags} />
      <CustomFlagModal isOpen={dialogs.customFlag} onClose={closers.customFlag} onAddFlag={flagImports.addCustomFlag} />
      <VaultDialog isOpen={dialogs.vault} onClose={closers.vault} assets={assets} />
      <AboutModal isOpen={dialogs.about} onClose={closers.about} openExternal={openExternal} />
      <ThemeDialog isOpen={dialogs.themes} onClose={closers.themes} />
      <ConnectModal
        isOpen={dialogs.connect}
        onClose={closers.connect}
        serverHost={options.serverHost}
        serverPort={options.serverPort}
        apiKey={options.apiKey}
        activeModelName={options.activeModelName ?? undefined}
        modelAlias={served.modelAlias}
      />
      <DownloaderModal isOpen={dialogs.downloads} onClose={closers.downloads} />
    </div>
  );
}
