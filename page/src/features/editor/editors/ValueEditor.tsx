import { unknownKind } from '../../../catalogue';
import { BooleanEditor } from './BooleanEditor';
import type { ValueEditorProps } from './editorProps';
import { EnumEditor } from './EnumEditor';
import { NumberEditor } from './NumberEditor';
import { PairedEditor } from './PairedEditor';
import { TextEditor } from './TextEditor';

/** The editor of the option's kind. */
export function ValueEditor(props: ValueEditorProps) {
  const kind = props.flag.type;
  switch (kind) {
    case 'boolean':
      return <BooleanEditor {...props} />;
    case 'paired':
      return <PairedEditor {...props} />;
    case 'number':
      return <NumberEditor {...props} />;
    case 'enum':
      return <EnumEditor {...props} />;
    case 'string':
    case 'file':
    case 'directory':
      return <TextEditor {...props} />;
    default:
      return unknownKind(kind);
  }
}
