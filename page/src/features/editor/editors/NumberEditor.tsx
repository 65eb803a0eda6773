import { RotateCcw } from 'lucide-react';
import { numberStep, readNumberField } from '../filterFlags';
import type { ValueEditorProps } from './editorProps';
import { FIELD_CLASS, FIELD_STYLE, LABEL_CLASS, LABEL_STYLE } from './editorProps';

/** A number field (with a slider when both bounds exist); any edit switches the option on. */
export function NumberEditor({ flag, shown, isEnabled, onToggle, onChangeValue }: ValueEditorProps) {
  const step = numberStep(flag);
  const hasSlider = flag.min !== undefined && flag.max !== undefined;
  const switchOn = () => {
    if (!isEnabled) onToggle(true);
  };
  const fieldText = typeof shown === 'number' ? String(shown) : shown === '' ? '' : String(shown);
  const sliderValue = typeof shown === 'number' ? shown : (flag.min ?? 0);

  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex items-center gap-2">
        <span className={`${LABEL_CLASS} shrink-0`} style={LABEL_STYLE}>
          Value {flag.unit !== undefined && `(${flag.unit})`}:
        </span>
        <input
          type="number"
          value={fieldText}
          min={flag.min}
          max={flag.max}
          step={step}
          aria-label={`${flag.name} value`}
          onChange={(event) => {
            onChangeValue(readNumberField(event.target.value));
            switchOn();
          }}
          className={FIELD_CLASS}
          style={FIELD_STYLE}
          data-testid="number-field"
        />
        {flag.defaultValue !== undefined && (
          <button
            type="button"
            title="Reset to default"
            aria-label={`Reset ${flag.name} to default`}
            onClick={() => onChangeValue(flag.defaultValue!)}
            className="shrink-0 rounded border p-1.5 hover:text-white"
            style={{ backgroundColor: 'var(--bg-input-subtle)', borderColor: 'var(--border-subtle)', color: 'var(--text-secondary)' }}
            data-testid="number-reset"
          >
            <RotateCcw size={12} aria-hidden />
          </button>
        )}
      </div>
      {hasSlider && (
        <input
          type="range"
          min={flag.min}
          max={flag.max}
          step={step}
          value={sliderValue}
          aria-label={`${flag.name} slider`}
          onChange={(event) => {
            onChangeValue(Number(event.target.value));
            switchOn();
          }}
          className="w-full cursor-pointer"
          style={{ accentColor: 'var(--accent)' }}
          data-testid="number-slider"
        />
      )}
    </div>
  );
}
