import type { ValueEditorProps } from './editorProps';
import { LABEL_CLASS, LABEL_STYLE, choiceStyle, omittedStyle } from './editorProps';

/** "Enabled" stores true and switches the option on; "Omitted" stores false and switches it off. */
export function BooleanEditor({ shown, isEnabled, onToggle, onChangeValue }: ValueEditorProps) {
  const on = shown === true;
  const enabledChosen = on && isEnabled;
  const omittedChosen = !isEnabled || !on;
  return (
    <div className="flex items-center gap-2">
      <span className={LABEL_CLASS} style={LABEL_STYLE}>
        Flag State:
      </span>
      <button
        type="button"
        aria-pressed={enabledChosen}
        onClick={() => {
          onChangeValue(true);
          if (!isEnabled) onToggle(true);
        }}
        className="rounded border px-2.5 py-1 text-[11px] font-semibold"
        style={choiceStyle(enabledChosen)}
        data-testid="bool-enabled"
      >
        Enabled
      </button>
      <button
        type="button"
        aria-pressed={omittedChosen}
        onClick={() => {
          onChangeValue(false);
          onToggle(false);
        }}
        className={`rounded border px-2.5 py-1 text-[11px] font-semibold ${omittedChosen ? '' : 'opacity-50'}`}
        style={omittedStyle(omittedChosen)}
        data-testid="bool-omitted"
      >
        Omitted
      </button>
    </div>
  );
}
