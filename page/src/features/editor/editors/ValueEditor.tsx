import { BooleanEditor } from './BooleanEditor';
import type { ValueEditorProps } from './editorProps';
import { EnumEditor } from './EnumEditor';
import { NumberEditor } from './NumberEditor';
import { TextEditor } from './TextEditor';

/** The editor of the option's type. */
export function ValueEditor(props: ValueEditorProps) {
  switch (props.flag.type) {
    case 'boolean':
      return <BooleanEditor {...props} />;
    case 'number':
      return <NumberEditor {...props} />;
    case 'enum':
      return <EnumEditor {...props} />;
    default:
      return <TextEditor {...props} />;
  }
}
