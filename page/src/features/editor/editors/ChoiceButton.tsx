import type { ReactNode } from 'react';
import { choiceStyle } from './editorProps';

export interface ChoiceButtonProps {
  /** Drawn as the chosen one. */
  chosen: boolean;
  /** Stores the choice; the editor switches the option on with it. */
  onChoose(): void;
  testId: string;
  children: ReactNode;
}

/** One choice of the enum and paired editors: a value in a fixed-width font, pressed when chosen. */
export function ChoiceButton({ chosen, onChoose, testId, children }: ChoiceButtonProps) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      onClick={onChoose}
      className="rounded border px-2 py-1 font-mono text-[11px] font-semibold"
      style={choiceStyle(chosen)}
      data-testid={testId}
    >
      {children}
    </button>
  );
}
