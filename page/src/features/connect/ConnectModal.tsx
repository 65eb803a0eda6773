import { BookOpen, Code, Globe, Layers, Sparkles, Terminal } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import { useCallback } from 'react';
import type { ComponentType } from 'react';
import { DialogFrame } from '../../ui/DialogFrame';
import { DialogDismissButton } from '../../ui/DialogButtons';
import { copyWithMark } from '../../lib/copyWithMark';
import { usePageStore } from '../../lib/pageStore';
import { connectCopyStore, connectTabStore } from './connectState';
import type { ConnectCopyMark } from './connectState';
import { CurlTab, PythonTab, UrlTab, VscodeTab, WebuiTab } from './ConnectTabs';
import type { TabBodyProps } from './ConnectTabs';
import { buildSnippets } from './snippetTexts';
import type { ConnectTab } from './snippetTexts';

export interface ConnectModalProps {
  /** Whether the dialog is shown; while false it draws nothing (its tab and copy mark are kept). */
  isOpen: boolean;
  /** Clears the dialog's switch; called by the corner X and "Close" only (Escape and the backdrop do nothing). */
  onClose: () => void;
  /** The host value ("127.0.0.1" when unset); shown as handed in the footer. */
  serverHost: string;
  /** The port value read as an integer (8080 when unreadable or 0). */
  serverPort: number;
  /** The API key value, empty when unset. */
  apiKey: string;
  /** The model path's file name; absent (or null) when there is no model path. */
  activeModelName: string | null | undefined;
  /** The name the server gives its model (its --alias); null or absent without one. */
  modelAlias?: string | null;
}

type TabRow = { id: ConnectTab; label: string; Icon: LucideIcon; Body: ComponentType<TabBodyProps> };
const TABS: readonly [TabRow, ...TabRow[]] = [
  { id: 'url', label: 'Endpoint URL', Icon: Globe, Body: UrlTab },
  { id: 'vscode', label: 'VS Code / Continue', Icon: Layers, Body: VscodeTab },
  { id: 'webui', label: 'OpenWebUI / LibreChat', Icon: BookOpen, Body: WebuiTab },
  { id: 'python', label: 'Python SDK', Icon: Code, Body: PythonTab },
  { id: 'curl', label: 'cURL', Icon: Terminal, Body: CurlTab },
];

/** Ready-made settings for pointing outside tools at the server. */
export function ConnectModal({ isOpen, onClose, serverHost, serverPort, apiKey, activeModelName, modelAlias }: ConnectModalProps) {
  const [tab, setTab] = usePageStore(connectTabStore);
  const [mark] = usePageStore(connectCopyStore);
  const copy = useCallback((which: ConnectCopyMark, text: string) => void copyWithMark(connectCopyStore, which, text), []);
  if (!isOpen) return null;

  const texts = buildSnippets({ serverHost, serverPort, apiKey, activeModelName, modelAlias });
  const Body = (TABS.find((t) => t.id === tab) ?? TABS[0]).Body;

  return (
    <DialogFrame
      look="band"
      Icon={Sparkles}
      iconBoxClass="border-emerald-500/40 bg-emerald-500/10 text-emerald-400"
      title="Connect External Apps & Tools"
      subtitle={`Universal OpenAI-compatible API endpoint hosted on port ${serverPort}`}
      subtitleTestId="connect-subtitle"
      onClose={onClose}
      closeTestId="connect-x"
      boxClass="max-w-2xl border-emerald-500/30 font-mono"
      testId="connect-dialog"
      backdropTestId="connect-backdrop"
      footer={
        <>
          <p className="truncate font-sans text-[11px] text-slate-400" data-testid="connect-status">
            Status: {serverHost}:{serverPort} (OpenAI v1 Protocol)
          </p>
          <DialogDismissButton onClick={onClose} testId="connect-close">
            Close
          </DialogDismissButton>
        </>
      }
    >
      <nav
        className="flex flex-wrap gap-1 border-b px-3 py-2"
        style={{ backgroundColor: 'var(--bg-root)', borderColor: 'var(--border-subtle)' }}
      >
        {TABS.map(({ id, label, Icon }) => {
          const active = id === tab;
          return (
            <button
              key={id}
              type="button"
              onClick={() => setTab(id)}
              aria-pressed={active}
              className={`flex items-center gap-1.5 rounded px-2.5 py-1.5 text-[11px] ${
                active ? 'bg-white/10 font-bold text-emerald-400 shadow' : 'text-slate-400 hover:text-slate-200'
              }`}
              data-testid={`connect-tab-${id}`}
            >
              <Icon size={13} aria-hidden />
              {label}
            </button>
          );
        })}
      </nav>

      <div className="max-h-[65vh] overflow-y-auto p-5" data-testid="connect-content">
        <Body texts={texts} apiKey={apiKey} mark={mark} copy={copy} />
      </div>
    </DialogFrame>
  );
}
