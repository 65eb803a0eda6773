import { SlidersHorizontal } from 'lucide-react';
import type { PlaygroundState } from './usePlayground';

const label = 'flex items-center justify-between text-[11px] font-semibold uppercase tracking-wider text-slate-400';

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

      <label className="flex flex-col gap-2">
        <span className={label}>
          Temperature:
          <span className="font-mono" style={{ color: 'var(--accent)' }} data-testid="chat-temperature-value">
            {state.temperature}
          </span>
        </span>
        <input
          type="range"
          min={0}
          max={2}
          step={0.05}
          value={state.temperature}
          onChange={(event) => state.setTemperature(Number(event.target.value))}
          style={{ accentColor: 'var(--accent)' }}
          data-testid="chat-temperature"
        />
      </label>

      <label className="flex flex-col gap-2">
        <span className={label}>
          Max Tokens:
          <span className="font-mono" style={{ color: 'var(--accent)' }} data-testid="chat-max-tokens-value">
            {state.maxTokens}
          </span>
        </span>
        <input
          type="range"
          min={64}
          max={4096}
          step={64}
          value={state.maxTokens}
          onChange={(event) => state.setMaxTokens(Number(event.target.value))}
          style={{ accentColor: 'var(--accent)' }}
          data-testid="chat-max-tokens"
        />
      </label>

      <div className={label}>
        Stream Output:
        <button
          type="button"
          role="switch"
          aria-checked={state.stream}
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
