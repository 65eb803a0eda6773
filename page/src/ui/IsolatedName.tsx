import { revealDirectionControls } from '../lib/bidi';

export interface IsolatedNameProps {
  /** A name from the disk or a server: a file name, a path, a model id. */
  text: string;
  className?: string;
  title?: string;
  testId?: string;
}

/**
 * A name drawn in a <bdi>, so that its direction cannot reorder the text around
 * it, with its direction controls shown rather than obeyed. The tooltip, when
 * given, shows them the same way.
 */
export function IsolatedName({ text, className, title, testId }: IsolatedNameProps) {
  return (
    <bdi className={className} title={title === undefined ? undefined : revealDirectionControls(title)} data-testid={testId}>
      {revealDirectionControls(text)}
    </bdi>
  );
}
