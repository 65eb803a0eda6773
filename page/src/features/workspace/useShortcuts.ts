import { useEffect, useRef } from 'react';
import { matchShortcut } from './shortcuts';
import type { ShortcutAction } from './shortcuts';

export type ShortcutHandlers = Readonly<Record<ShortcutAction, () => void>>;

/**
 * One key-press listener on the window for as long as the page lives. A press
 * that matches a shortcut has its default suppressed and runs the handler; the
 * handlers are read anew at each press, so they always see the current state.
 */
export function useShortcuts(handlers: ShortcutHandlers): void {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const action = matchShortcut(event);
      if (action === null) return;
      event.preventDefault();
      latest.current[action]();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
