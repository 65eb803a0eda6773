import type { ValueEditorProps } from './editorProps';
import { ChoiceButton } from './ChoiceButton';
import { LABEL_CLASS, LABEL_STYLE } from './editorProps';

/** One button per entry; a click stores the entry and switches the option on. */
export function EnumEditor({ flag, shown, isEnabled, onToggle, onChangeValue }: ValueEditorProps) {
  return (
    <div className="flex flex-col gap-1.5">
      <span className={LABEL_CLASS} style={LABEL_STYLE}>
        Select Mode:
      </span>
      <div className="flex flex-wrap gap-1.5">
        {(flag.options ?? []).map((entry, i) => {
          const choose = () => {
            onChangeValue(entry);
            if (!isEnabled) onToggle(true);
          };
          return (
            <ChoiceButton key={`${i}:${entry}`} chosen={isEnabled && entry === shown} onChoose={choose} testId="enum-entry">
              {entry}
            </ChoiceButton>
          );
        })}
      </div>
    </div>
  );
}
