import { Search } from 'lucide-react';

export interface SearchFieldProps {
  value: string;
  /** Called with the new text on every edit. */
  onChange(text: string): void;
  placeholder: string;
  /** The field's accessible name (what it searches). */
  label: string;
  testId: string;
  /** Extra layout classes of the field's box, such as "flex-1". */
  className?: string;
}

/** A one-line filter box with a magnifier, as the dialogs' lists use it. */
export function SearchField({ value, onChange, placeholder, label, testId, className = '' }: SearchFieldProps) {
  return (
    <div
      className={`flex items-center gap-2 rounded border px-2.5 ${className}`}
      style={{ backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)' }}
    >
      <Search size={14} className="shrink-0 text-slate-500" aria-hidden />
      <input
        type="text"
        value={value}
        onChange={(e) => onChange(e.target.value)}
        placeholder={placeholder}
        aria-label={label}
        className="w-full bg-transparent py-1.5 text-xs text-slate-100 outline-none placeholder:text-slate-600"
        data-testid={testId}
      />
    </div>
  );
}
