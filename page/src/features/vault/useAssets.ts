import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { apiBridge } from '../../bridge';
import type { BinaryAsset, DialogFilter, ModelAsset, ScanResult } from '../../bridge';
import type { FileFilter, FlagValue } from '../../catalogue';
import type { Settings } from '../../model/useSettings';
import { hostPlatform } from '../../bridge/hostPlatform';
import { EXECUTABLE_FILTERS, MODEL_FILTERS, RESCAN_ON_RETURN_GAP_MS } from './constants';

/** What the page does with the scan and the file and folder dialogs. */
export interface AssetsApi {
  /** The last scan answer; null until the first arrives. */
  assets: ScanResult | null;
  /** True while a scan is under way. */
  isScanning: boolean;
  /** True while a scan under way waits for the host to start it (help runs or other scans hold its workers). */
  isWaiting: boolean;
  /** Scans again with the stored custom folders. */
  runScan(): void;
  /** Asks for a folder, stores it when new and scans with it. */
  addScanFolder(): void;
  /** Makes a found executable the chosen one. */
  selectDiscoveredBinary(binary: Pick<BinaryAsset, 'path'>): void;
  /** Puts a found file's path into an option ("model" when none is given) and switches it on. */
  selectDiscoveredModel(model: Pick<ModelAsset, 'path'>, optionId?: string): void;
  /** Asks for a model file and makes it the model. */
  openModel(): void;
  /** Asks for the server executable. */
  selectBinary(): void;
  /** Asks for a file of the given types (none: every file) and makes it the option's value. */
  browseFlagFile(id: string, fileFilters: readonly FileFilter[] | undefined): void;
  /** Asks for a folder and makes it the option's value. */
  browseFlagDirectory(id: string): void;
}

function isEmptyValue(value: FlagValue | undefined): boolean {
  return value === undefined || value === '';
}

/** The catalogue's read-only type lists in the dialog's form; none (or an empty list) means every file. */
export function dialogFilters(filters: readonly FileFilter[] | undefined): DialogFilter[] | undefined {
  if (!filters || filters.length === 0) return undefined;
  return filters.map((filter) => ({ name: filter.name, extensions: [...filter.extensions] }));
}

/**
 * The first executable and model of an answer, for the choices that were empty
 * when the scan began. The executable is the first server the scan found, or
 * the first executable when it found no server (a build folder holds both).
 */
export function firstPicks(answer: ScanResult, wanted: { binary: boolean; model: boolean }): { binaryPath?: string; modelPath?: string } {
  const binaries = wanted.binary && Array.isArray(answer.binaries) ? answer.binaries : [];
  const binary = binaries.find((b) => b?.type === 'server') ?? binaries[0];
  const model = wanted.model && Array.isArray(answer.models) ? answer.models[0] : undefined;
  return {
    ...(binary && typeof binary.path === 'string' ? { binaryPath: binary.path } : {}),
    ...(model && typeof model.path === 'string' ? { modelPath: model.path } : {}),
  };
}

function logDialogFailure(error: unknown): void {
  console.error('The dialog could not be shown:', error);
}

/**
 * The scan results and the actions that choose an executable, a model or an
 * option's file or folder. The first scan runs at mount with the stored folders.
 */
export function useAssets(settings: Settings): AssetsApi {
  const [assets, setAssets] = useState<ScanResult | null>(null);
  const [isScanning, setIsScanning] = useState(false);
  const [hostWaiting, setHostWaiting] = useState(false);
  const latest = useRef(settings);
  latest.current = settings;
  const mounted = useRef(false);
  const firstScanned = useRef(false);
  // Scans may overlap (a folder added while another scan runs): each gets a
  // number, an answer older than the one shown is dropped, and the page is
  // scanning until every scan has ended.
  const scansStarted = useRef(0);
  const shownScan = useRef(0);
  const scansRunning = useRef(0);
  const lastScanAt = useRef(-Infinity);

  const setOption = useCallback((id: string, value: string) => {
    latest.current.actions.setFlagValue(id, value);
    latest.current.actions.setFlagEnabled(id, true);
  }, []);

  const scan = useCallback((folders?: readonly string[]) => {
    const s = latest.current;
    const wanted = { binary: s.binaryPath === '', model: isEmptyValue(s.flagValues.model) };
    scansStarted.current += 1;
    lastScanAt.current = Date.now();
    const scanNumber = scansStarted.current;
    scansRunning.current += 1;
    setIsScanning(true);
    let call: Promise<ScanResult>;
    try {
      call = apiBridge.scanAssets([...(folders ?? s.customFolders)]);
    } catch (error) {
      call = Promise.reject(error);
    }
    call
      .then((answer) => {
        if (!mounted.current) return;
        if (answer === null || typeof answer !== 'object') throw new Error('The scan gave no result.');
        if (scanNumber < shownScan.current) return;
        shownScan.current = scanNumber;
        setAssets(answer);
        const picks = firstPicks(answer, wanted);
        const now = latest.current;
        // A choice the user made while the scan ran is kept.
        if (picks.binaryPath !== undefined) {
          const path = picks.binaryPath;
          now.actions.setBinaryPath((current) => (current === '' ? path : current));
        }
        if (picks.modelPath !== undefined && isEmptyValue(now.flagValues.model)) {
          const path = picks.modelPath;
          now.actions.updateFlagValues((current) => (isEmptyValue(current.model) ? { ...current, model: path } : current));
          now.actions.setFlagEnabled('model', true);
        }
      })
      .catch((error: unknown) => console.error('Scan failed:', error))
      .finally(() => {
        scansRunning.current -= 1;
        if (mounted.current && scansRunning.current === 0) setIsScanning(false);
      });
  }, []);

  useEffect(() => {
    mounted.current = true;
    if (!firstScanned.current) {
      firstScanned.current = true;
      scan();
    }
    return () => {
      mounted.current = false;
    };
  }, [scan]);

  // Back at the window (from saving a download in the browser, or from the tray), the
  // disk is scanned again, so a model saved meanwhile shows up.
  useEffect(() => {
    const onReturn = () => {
      if (document.visibilityState === 'hidden' || scansRunning.current > 0) return;
      if (Date.now() - lastScanAt.current < RESCAN_ON_RETURN_GAP_MS) return;
      scan();
    };
    window.addEventListener('focus', onReturn);
    document.addEventListener('visibilitychange', onReturn);
    return () => {
      window.removeEventListener('focus', onReturn);
      document.removeEventListener('visibilitychange', onReturn);
    };
  }, [scan]);
  // The host says when scans wait for a worker, so that a waiting scan does not look hung.
  // Two of its events can arrive in the other order: the one with the greater number is
  // the newer, and an older one that comes late is dropped.
  useEffect(() => {
    let unsubscribe: (() => void) | undefined;
    let ended = false;
    let newest = -1;
    apiBridge
      .onScanWait((event) => {
        if (event.sequence !== undefined) {
          if (event.sequence <= newest) return;
          newest = event.sequence;
        }
        setHostWaiting(event.waiting > 0);
      })
      .then((off) => {
        if (ended) off();
        else unsubscribe = off;
      })
      .catch((error: unknown) => console.error('Could not follow the scan:', error));
    return () => {
      ended = true;
      unsubscribe?.();
    };
  }, []);

  const isWaiting = isScanning && hostWaiting;

  const runScan = useCallback(() => scan(), [scan]);

  const addScanFolder = useCallback(() => {
    void (async () => {
      const folder = await apiBridge.openDirectory();
      if (folder === null || folder === undefined || folder === '') return;
      const current = latest.current.customFolders;
      if (current.includes(folder)) return;
      const next = [...current, folder];
      latest.current.actions.setCustomFolders((stored) => (stored.includes(folder) ? stored : [...stored, folder]));
      scan(next);
    })().catch(logDialogFailure);
  }, [scan]);

  const selectDiscoveredBinary = useCallback((binary: Pick<BinaryAsset, 'path'>) => {
    latest.current.actions.setBinaryPath(binary.path);
  }, []);

  const selectDiscoveredModel = useCallback(
    (model: Pick<ModelAsset, 'path'>, optionId = 'model') => setOption(optionId, model.path),
    [setOption],
  );

  const chooseFile = useCallback((filters: DialogFilter[] | undefined, use: (path: string) => void) => {
    apiBridge
      .openFile(filters ? { filters } : undefined)
      .then((path) => {
        if (typeof path === 'string' && path !== '') use(path);
      })
      .catch(logDialogFailure);
  }, []);

  const openModel = useCallback(
    () => chooseFile(dialogFilters(MODEL_FILTERS), (path) => setOption('model', path)),
    [chooseFile, setOption],
  );

  const selectBinary = useCallback(
    () => chooseFile(dialogFilters(EXECUTABLE_FILTERS[hostPlatform()]), (path) => latest.current.actions.setBinaryPath(path)),
    [chooseFile],
  );

  const browseFlagFile = useCallback(
    (id: string, fileFilters: readonly FileFilter[] | undefined) => chooseFile(dialogFilters(fileFilters), (path) => setOption(id, path)),
    [chooseFile, setOption],
  );

  const browseFlagDirectory = useCallback(
    (id: string) => {
      apiBridge
        .openDirectory()
        .then((folder) => {
          if (typeof folder === 'string' && folder !== '') setOption(id, folder);
        })
        .catch(logDialogFailure);
    },
    [setOption],
  );

  return useMemo(
    () => ({
      assets,
      isScanning,
      isWaiting,
      runScan,
      addScanFolder,
      selectDiscoveredBinary,
      selectDiscoveredModel,
      openModel,
      selectBinary,
      browseFlagFile,
      browseFlagDirectory,
    }),
    [
      assets,
      isScanning,
      isWaiting,
      runScan,
      addScanFolder,
      selectDiscoveredBinary,
      selectDiscoveredModel,
      openModel,
      selectBinary,
      browseFlagFile,
      browseFlagDirectory,
    ],
  );
}
