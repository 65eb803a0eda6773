import type { ValueEditorProps } from './editorProps';
import { ChoiceButton } from './ChoiceButton';
import { LABEL_CLASS, LABEL_STYLE, omittedStyle } from './editorProps';

/**
 * A switch with two forms: one button per form (`--jinja`, `--no-jinja`) stores
 * which one is written and switches the option on; "Omitted" switches it off and
 * keeps the form for the next time.
 */
export function PairedEditor({ flag, shown, isEnabled, onToggle, onChangeValue }: ValueEditorProps) {
  const forms: [string, boolean][] = [
    [flag.flag, true],
    [flag.offFlag ?? '', false],
  ];
  const omitted = !isEnabled || typeof shown !== 'boolean';
  return (
    <div className="flex flex-col gap-1.5">
      <span className={LABEL_CLASS} style={LABEL_STYLE}>
        Flag Form:
      </span>
      <div className="flex flex-wrap gap-1.5">
        {forms.map(([form, value]) => {
          const choose = () => {
            onChangeValue(value);
            if (!isEnabled) onToggle(true);
          };
          return (
            <ChoiceButton key={form} chosen={isEnabled && shown === value} onChoose={choose} testId="paired-form">
              {form}
            </ChoiceButton>
          );
        })}
        <button
          type="button"
          aria-pressed={omitted}
          onClick={() => onToggle(false)}
          className={`rounded border px-2.5 py-1 text-[11px] font-semibold ${omitted ? '' : 'opacity-50'}`}
          style={omittedStyle(omitted)}
          data-testid="paired-omitted"
        >
          Omitted
        </button>
      </div>
    </div>
  );
}
