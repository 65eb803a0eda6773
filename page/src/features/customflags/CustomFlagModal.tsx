import { useState } from 'react';
import type { FormEvent } from 'react';
import { Check, CirclePlus } from 'lucide-react';
import { CATEGORIES } from '../../catalogue';
import type { FlagDefinition } from '../../catalogue';
import { DialogFrame } from '../../ui/DialogFrame';
import { AccentButton, DialogCancelButton } from '../../ui/DialogButtons';
import { useEscapeKey } from '../../ui/useEscapeKey';
import { buildCustomFlag, CUSTOM_CONTROL_TYPES, customFlagProblem, INITIAL_CUSTOM_FLAG_FORM } from './customFlagForm';
import type { CustomControlType, CustomFlagForm } from './customFlagForm';

export interface CustomFlagModalProps {
  isOpen: boolean;
  onClose(): void;
  /**
   * Puts the new option first in the live list, switched on, with its default as its
   * value; answers why it did not when the option could not be stored.
   */
  onAddFlag(record: FlagDefinition): string | undefined;
}

const FIELD_CLASS = 'w-full rounded border px-2.5 py-1.5 text-xs font-normal outline-none focus:border-[color:var(--accent-border)]';
const FIELD_STYLE = { backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)', color: 'var(--text-primary)' } as const;
const LABEL_CLASS = 'flex flex-col gap-1 text-[11px] font-semibold';
const LABEL_STYLE = { color: 'var(--text-secondary)' } as const;

/**
 * The form for one option of the user's own. Keep it mounted: it draws
 * nothing while closed and keeps its entries for the next opening.
 */
export function CustomFlagModal({ isOpen, onClose, onAddFlag }: CustomFlagModalProps) {
  const [form, setForm] = useState<CustomFlagForm>(INITIAL_CUSTOM_FLAG_FORM);
  // Set by a refused submission and cleared when the long flag is edited.
  const [problem, setProblem] = useState<string | null>(null);
  // Why the option was not added (it could not be stored); cleared by any edit.
  const [refusal, setRefusal] = useState<string | null>(null);
  useEscapeKey(isOpen, onClose);

  if (!isOpen) return null;

  const set =
    <K extends keyof CustomFlagForm>(key: K) =>
    (value: CustomFlagForm[K]) => {
      setForm((f) => ({ ...f, [key]: value }));
      setRefusal(null);
    };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const formProblem = customFlagProblem(form);
    setProblem(formProblem);
    if (formProblem !== null) return;
    const record = buildCustomFlag(form);
    if (!record) return;
    const notAdded = onAddFlag(record);
    setRefusal(notAdded ?? null);
    if (notAdded === undefined) onClose();
  };

  return (
    <DialogFrame
      look="plain"
      Icon={CirclePlus}
      title="Add Custom Parameter"
      subtitle="Extend the GUI with custom or experimental flags"
      onClose={onClose}
      closeTestId="modal-close"
      boxClass="max-w-[32rem]"
      backdropTestId="custom-flag-modal"
    >
      <form onSubmit={submit} className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto px-5 py-4" data-testid="custom-flag-form">
        <div className="grid grid-cols-2 gap-3">
          <label className={LABEL_CLASS} style={LABEL_STYLE}>
            Long Flag (e.g. --my-option):
            <input
              type="text"
              required
              value={form.longFlag}
              onChange={(e) => {
                set('longFlag')(e.target.value);
                setProblem(null);
              }}
              placeholder="--my-option"
              aria-invalid={problem !== null ? true : undefined}
              aria-describedby={problem !== null ? 'custom-long-problem' : undefined}
              spellCheck={false}
              className={`${FIELD_CLASS} font-mono`}
              style={FIELD_STYLE}
              data-testid="custom-long"
            />
          </label>
          <label className={LABEL_CLASS} style={LABEL_STYLE}>
            Short Flag (Optional):
            <input
              type="text"
              value={form.shortFlag}
              onChange={(e) => set('shortFlag')(e.target.value)}
              placeholder="-o"
              spellCheck={false}
              className={`${FIELD_CLASS} font-mono`}
              style={FIELD_STYLE}
              data-testid="custom-short"
            />
          </label>
        </div>
        {problem !== null && (
          <p id="custom-long-problem" role="alert" className="-mt-1 text-[11px] text-red-400" data-testid="custom-long-problem">
            {problem}
          </p>
        )}
        <label className={LABEL_CLASS} style={LABEL_STYLE}>
          Display Label:
          <input
            type="text"
            required
            value={form.label}
            onChange={(e) => set('label')(e.target.value)}
            placeholder="e.g. Custom Flag Label"
            className={FIELD_CLASS}
            style={FIELD_STYLE}
            data-testid="custom-label"
          />
        </label>
        <div className="grid grid-cols-2 gap-3">
          <label className={LABEL_CLASS} style={LABEL_STYLE}>
            Category:
            <select
              value={form.category}
              onChange={(e) => set('category')(e.target.value)}
              className={FIELD_CLASS}
              style={FIELD_STYLE}
              data-testid="custom-category"
            >
              {CATEGORIES.map((category) => (
                <option key={category.id} value={category.id}>
                  {category.label}
                </option>
              ))}
            </select>
          </label>
          <label className={LABEL_CLASS} style={LABEL_STYLE}>
            Control Type:
            <select
              value={form.controlType}
              onChange={(e) => set('controlType')(e.target.value as CustomControlType)}
              className={FIELD_CLASS}
              style={FIELD_STYLE}
              data-testid="custom-type"
            >
              {CUSTOM_CONTROL_TYPES.map(({ type, label }) => (
                <option key={type} value={type}>
                  {label}
                </option>
              ))}
            </select>
          </label>
        </div>
        <label className={LABEL_CLASS} style={LABEL_STYLE}>
          Default Value:
          <input
            type="text"
            value={form.defaultValue}
            onChange={(e) => set('defaultValue')(e.target.value)}
            placeholder="e.g. default setting"
            className={FIELD_CLASS}
            style={FIELD_STYLE}
            data-testid="custom-default"
          />
        </label>
        <label className={LABEL_CLASS} style={LABEL_STYLE}>
          Description / Help Text:
          <textarea
            rows={3}
            value={form.description}
            onChange={(e) => set('description')(e.target.value)}
            placeholder="What does this parameter do?"
            className={`${FIELD_CLASS} resize-y`}
            style={FIELD_STYLE}
            data-testid="custom-description"
          />
        </label>
        {refusal !== null && (
          <p role="alert" className="text-[11px] text-red-400" data-testid="custom-refusal">
            {refusal}
          </p>
        )}
        <div className="flex justify-end gap-2 pt-1">
          <DialogCancelButton onClick={onClose} testId="custom-cancel">
            Cancel
          </DialogCancelButton>
          <AccentButton type="submit" testId="custom-submit">
            <Check size={13} aria-hidden />
            Add Parameter
          </AccentButton>
        </div>
      </form>
    </DialogFrame>
  );
}
