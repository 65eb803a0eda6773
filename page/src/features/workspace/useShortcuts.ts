import { useEffect, useRef } from 'react';
import { matchShortcut } from './actions';
import type { ActionId, ActionTable } from './actions';

/**
 * One key-press listener on the window for as long as the page lives. A press
 * that matches a shortcut has its default suppressed and runs its action; the
 * table is read anew at each press, so the action always sees the current state.
 */
export function useShortcuts(actions: ActionTable, afterShortcut?: (id: ActionId) => void): void {
  const latest = useRef({ actions, afterShortcut });
  latest.current = { actions, afterShortcut };
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const action = matchShortcut(event);
      if (action === null) return;
      event.preventDefault();
      latest.current.actions.run(action);
      latest.current.afterShortcut?.(action);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
