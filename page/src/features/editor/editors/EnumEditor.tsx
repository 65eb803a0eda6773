import type { ValueEditorProps } from './editorProps';
import { LABEL_CLASS, LABEL_STYLE, choiceStyle } from './editorProps';

/** One button per entry; a click stores the entry and switches the option on. */
export function EnumEditor({ flag, shown, isEnabled, onToggle, onChangeValue }: ValueEditorProps) {
  return (
    <div className="flex flex-col gap-1.5">
      <span className={LABEL_CLASS} style={LABEL_STYLE}>
        Select Mode:
      </span>
      <div className="flex flex-wrap gap-1.5">
        {(flag.options ?? []).map((entry, i) => {
          const chosen = isEnabled && entry === shown;
          return (
            <button
              key={`${i}:${entry}`}
              type="button"
              aria-pressed={chosen}
              onClick={() => {
                onChangeValue(entry);
                if (!isEnabled) onToggle(true);
              }}
              className="rounded border px-2 py-1 font-mono text-[11px] font-semibold"
              style={choiceStyle(chosen)}
              data-testid="enum-entry"
            >
              {entry}
            </button>
          );
        })}
      </div>
    </div>
  );
}
