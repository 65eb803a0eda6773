import type { StartResult, StopResult } from '../../bridge';
import { hostPlatform } from '../../bridge/hostPlatform';
import { buildCommandArgs } from '../../model/commandArgs';
import { selectBinaryMessage } from '../../model/constants';
import type { ValueModel } from '../../model/types';
import type { Launch } from './refusedOption';
import type { StartUnderWay } from './serverRuns';

export const MSG_SELECT_BINARY = selectBinaryMessage(hostPlatform());
export const MSG_LAUNCH_WITHOUT_MODEL = 'No model file, HuggingFace repo, or models directory is enabled. Launch anyway?';
export const MSG_START_FAILED = (error: string | null | undefined): string => `Failed to start: ${error ?? ''}`;

/** The options that name what the server loads. */
export const MODEL_SOURCE_IDS = ['model', 'models_dir', 'hf_repo'] as const;

/** True when one of the model source options is switched on and holds a non-empty value. */
export function hasModelSource(model: ValueModel): boolean {
  return MODEL_SOURCE_IDS.some((id) => {
    if (model.enabledFlags[id] !== true) return false;
    const value = Object.prototype.hasOwnProperty.call(model.flagValues, id)
      ? model.flagValues[id]
      : model.flags.find((def) => def.id === id)?.defaultValue;
    return value !== undefined && value !== null && String(value) !== '';
  });
}

/** What the start and stop actions need from the page around them. */
export interface ServerActionDeps {
  startProcess(params: { binaryPath: string; args: string[] }): Promise<StartResult>;
  stopProcess(): Promise<StopResult>;
  alert(text: string): void;
  confirm(text: string): boolean;
  showConsole(): void;
  /**
   * A start goes out with these arguments, built from these options (its server's
   * first lines, even its end, may come before the answer); what it gives takes the answer.
   */
  startSent(binaryPath: string, launch: Launch): StartUnderWay;
  /** The stop was answered. */
  stopAnswered(): void;
}

/**
 * The start action: checks the executable and the model source, then asks the
 * host to start the server. A call that fails outright changes nothing.
 */
export async function runStart(model: ValueModel, deps: ServerActionDeps): Promise<void> {
  const { binaryPath } = model;
  if (binaryPath === '') {
    deps.alert(MSG_SELECT_BINARY);
    return;
  }
  if (!hasModelSource(model) && !deps.confirm(MSG_LAUNCH_WITHOUT_MODEL)) return;
  const args = buildCommandArgs(model.flags, model.flagValues, model.enabledFlags, binaryPath);
  let result: StartResult;
  const start = deps.startSent(binaryPath, { args, flags: model.flags });
  try {
    result = await deps.startProcess({ binaryPath, args });
  } catch (error) {
    start.notStarted();
    console.error('Starting the server failed:', error);
    return;
  }
  if (result.success) {
    deps.showConsole();
    start.started(result.pid);
  } else {
    start.notStarted();
    deps.alert(MSG_START_FAILED(result.error));
  }
}

/** The stop action: the server is shown as stopped once the host has answered, whatever it said. */
export async function runStop(deps: ServerActionDeps): Promise<void> {
  try {
    await deps.stopProcess();
  } catch (error) {
    console.error('Stopping the server failed:', error);
    return;
  }
  deps.stopAnswered();
}
