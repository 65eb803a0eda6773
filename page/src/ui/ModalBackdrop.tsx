import type { ReactNode } from 'react';

/**
 * The dimmed, blurred layer under a dialog, covering the whole window. A press
 * on it does nothing: dialogs close only through their own controls.
 */
export function ModalBackdrop({ children, testId }: { children: ReactNode; testId?: string }) {
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/80 p-4 backdrop-blur-sm" data-testid={testId}>
      {children}
    </div>
  );
}
