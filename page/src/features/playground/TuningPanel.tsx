import { SlidersHorizontal } from 'lucide-react';
import type { PlaygroundState } from './usePlayground';

// The panel's background follows the theme, so its labels take the theme's secondary text.
const label = 'flex items-center justify-between text-[11px] font-semibold uppercase tracking-wider text-[color:var(--text-secondary)]';

interface RangeFieldProps {
  caption: string;
  labelClass: string;
  min: number;
  max: number;
  step: number;
  value: number;
  onChange(value: number): void;
  /** The slider's test id; its shown value has the same id followed by "-value". */
  testId: string;
}

/** A captioned slider with its current value beside the caption. */
function RangeField({ caption, labelClass, min, max, step, value, onChange, testId }: RangeFieldProps) {
  return (
    <label className="flex flex-col gap-2">
      <span className={labelClass}>
        {caption}
        <span className="font-mono" style={{ color: 'var(--accent)' }} data-testid={`${testId}-value`}>
          {value}
        </span>
      </span>
      <input
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        onChange={(event) => onChange(Number(event.target.value))}
        style={{ accentColor: 'var(--accent)' }}
        data-testid={testId}
      />
    </label>
  );
}

/** The side column: temperature, maximum tokens, streaming and the system prompt. */
export function TuningPanel({ state }: { state: PlaygroundState }) {
  return (
    <aside
      className="flex w-72 shrink-0 flex-col gap-5 overflow-y-auto border-l p-4"
      style={{ backgroundColor: 'var(--bg-panel)', borderColor: 'var(--border-subtle)' }}
      data-testid="chat-tuning"
    >
      <h3 className="flex items-center gap-2 text-xs font-bold uppercase tracking-wider" style={{ color: 'var(--text-primary)' }}>
        <SlidersHorizontal size={14} style={{ color: 'var(--accent)' }} aria-hidden />
        Inference Tuning
      </h3>

      <RangeField
        caption="Temperature:"
        labelClass={label}
        min={0}
        max={2}
        step={0.05}
        value={state.temperature}
        onChange={state.setTemperature}
        testId="chat-temperature"
      />
      <RangeField
        caption="Max Tokens:"
        labelClass={label}
        min={64}
        max={4096}
        step={64}
        value={state.maxTokens}
        onChange={state.setMaxTokens}
        testId="chat-max-tokens"
      />

      <div className={label}>
        Stream Output:
        <button
          type="button"
          role="switch"
          aria-checked={state.stream}
          aria-label="Stream Output"
          onClick={() => state.setStream((on) => !on)}
          className="relative h-5 w-9 rounded-full transition-colors"
          style={{ backgroundColor: state.stream ? 'var(--accent)' : 'var(--border-medium)' }}
          data-testid="chat-stream"
        >
          <span
            className={`absolute top-0.5 h-4 w-4 rounded-full bg-white transition-all ${state.stream ? 'left-[18px]' : 'left-0.5'}`}
            aria-hidden
          />
        </button>
      </div>

      <label className="flex flex-col gap-2">
        <span className={label}>System Prompt:</span>
        <textarea
          rows={4}
          value={state.systemPrompt}
          onChange={(event) => state.setSystemPrompt(event.target.value)}
          className="resize-none rounded border p-2 text-xs outline-none"
          style={{ backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)', color: 'var(--text-primary)' }}
          data-testid="chat-system-prompt"
        />
      </label>
    </aside>
  );
}
