import { FolderOpen } from 'lucide-react';
import { SECRET_FLAG_IDS } from '../../../model/constants';
import { textFieldValue } from '../filterFlags';
import type { ValueEditorProps } from './editorProps';
import { FIELD_CLASS, FIELD_STYLE } from './editorProps';

const SECRET_IDS: readonly string[] = SECRET_FLAG_IDS;

/**
 * The text, file and folder editors: typing stores the text and switches the
 * option on once the text is not empty; emptying the field leaves it on.
 */
export function TextEditor({ flag, shown, isEnabled, onToggle, onChangeValue, onBrowseFile, onBrowseDirectory }: ValueEditorProps) {
  const kind = flag.type;
  const placeholder =
    kind === 'file'
      ? 'Choose file or enter path...'
      : kind === 'directory'
        ? 'Choose directory path...'
        : `Enter value for ${flag.flag}...`;
  const secret = kind === 'string' && SECRET_IDS.includes(flag.id);

  return (
    <div className="flex items-center gap-1.5">
      <input
        type={secret ? 'password' : 'text'}
        value={textFieldValue(shown)}
        placeholder={placeholder}
        aria-label={`${flag.name} value`}
        spellCheck={false}
        autoComplete="off"
        onChange={(event) => {
          const text = event.target.value;
          onChangeValue(text);
          if (text !== '' && !isEnabled) onToggle(true);
        }}
        className={FIELD_CLASS}
        style={FIELD_STYLE}
        data-testid="text-field"
      />
      {(kind === 'file' || kind === 'directory') && (
        <button
          type="button"
          onClick={() => (kind === 'file' ? onBrowseFile(flag.id, flag.fileFilters) : onBrowseDirectory(flag.id))}
          className="flex shrink-0 items-center gap-1 rounded border px-2 py-1.5 text-[11px] font-semibold hover:text-white"
          style={{ backgroundColor: 'var(--bg-input-subtle)', borderColor: 'var(--border-subtle)', color: 'var(--text-secondary)' }}
          data-testid="browse"
        >
          <FolderOpen size={12} aria-hidden style={{ color: 'var(--accent)' }} />
          {kind === 'file' ? 'Browse' : 'Folder'}
        </button>
      )}
    </div>
  );
}
