import { useEffect, useLayoutEffect, useRef } from 'react';
import { AlertCircle, CheckCircle2, Radio, RefreshCw, Send, Trash2, Zap } from 'lucide-react';
import { ChatMessageView } from './ChatMessageView';
import { CHAT_PATH, clientEndpoint } from './endpoint';
import { TuningPanel } from './TuningPanel';
import { usePlayground } from './usePlayground';
import { IsolatedName } from '../../ui/IsolatedName';

export interface ChatPlaygroundProps {
  /** The host option's value ("0.0.0.0" is reached as 127.0.0.1). */
  serverHost: string;
  /** The port option's value as a number. */
  serverPort: number;
  /** Sent as "Authorization: Bearer KEY" when not empty. */
  apiKey: string;
  /** Whether the server is shown as running (only the input's placeholder depends on it). */
  isRunning: boolean;
  /** Whether the server is started as a router (--models-dir): a chat then names a model it serves. */
  routerMode?: boolean;
  /** The chosen model's path: the model named to a router when it serves it. */
  chosenModel?: string;
}

/** How near the end (in pixels) the list counts as scrolled to its end. */
const FOLLOW_SLACK_PX = 24;

/** The playground tab: a chat with the running server over its HTTP interface. */
export function ChatPlayground({ serverHost, serverPort, apiKey, isRunning, routerMode = false, chosenModel = '' }: ChatPlaygroundProps) {
  const promptRef = useRef<HTMLInputElement>(null);
  const baseUrl = clientEndpoint(serverHost, serverPort);
  const state = usePlayground({ baseUrl, apiKey, routerMode, chosenModel });
  const { messages, isGenerating, health, liveSpeed, routerModel } = state;
  const listRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  // The list follows a streaming answer while it is scrolled to its end; scrolling up stops that.
  const followRef = useRef(true);
  useLayoutEffect(() => {
    const list = listRef.current;
    if (list && followRef.current) list.scrollTop = list.scrollHeight;
  }, [messages]);
  // A long answer's blocks take their real height only once drawn near the view, after the
  // list was put at its end: while it follows, it goes to its end again whenever its content
  // changes size.
  useEffect(() => {
    const list = listRef.current;
    const content = contentRef.current;
    if (!list || !content || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => {
      if (followRef.current) list.scrollTop = list.scrollHeight;
    });
    observer.observe(content);
    return () => observer.disconnect();
  }, []);

  return (
    <section className="flex h-full min-h-0" style={{ backgroundColor: 'var(--bg-main)' }} data-testid="chat-playground">
      <div className="flex min-w-0 flex-1 flex-col">
        <header
          className="flex shrink-0 flex-wrap items-center justify-between gap-3 border-b px-4 py-2.5"
          style={{ backgroundColor: 'var(--bg-panel)', borderColor: 'var(--border-subtle)' }}
        >
          <div className="flex min-w-0 items-center gap-2.5">
            <Radio size={16} style={{ color: 'var(--accent)' }} aria-hidden />
            <h2 className="text-sm font-bold tracking-wide" style={{ color: 'var(--text-primary)' }}>
              API Chat Playground
            </h2>
            <code
              className="truncate rounded border px-2 py-0.5 font-mono text-[11px] text-slate-400"
              style={{ backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)' }}
              data-testid="chat-url"
            >
              {baseUrl}
              {CHAT_PATH}
            </code>
            {routerMode && routerModel !== null && (
              <span className="flex min-w-0 items-center gap-1 text-[11px] text-slate-400" data-testid="chat-model">
                Model:
                <IsolatedName text={routerModel} title={routerModel} className="truncate font-mono text-slate-200" />
              </span>
            )}
          </div>

          <div className="flex items-center gap-2">
            {liveSpeed !== undefined && (
              <span
                className="flex animate-pulse items-center gap-1 rounded border px-2 py-0.5 font-mono text-[11px] font-bold"
                style={{ backgroundColor: 'var(--accent-bg)', borderColor: 'var(--accent-border)', color: 'var(--accent)' }}
                data-testid="chat-live-speed"
              >
                <Zap size={11} aria-hidden />
                {liveSpeed} t/s
                <span className="text-[10px] font-normal text-slate-400">({state.liveCount} tok)</span>
              </span>
            )}
            <button
              type="button"
              onClick={() => void state.ping()}
              className="flex items-center gap-1.5 rounded border px-2.5 py-1 text-xs font-semibold text-slate-300 hover:text-white"
              style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-subtle)' }}
              data-testid="chat-ping"
            >
              <RefreshCw size={12} className={health === 'checking' ? 'animate-spin' : undefined} aria-hidden />
              Ping Health
            </button>
            {health === 'healthy' && (
              <span className="flex items-center gap-1 text-xs font-semibold text-green-400" data-testid="chat-health">
                <CheckCircle2 size={13} aria-hidden /> 200 OK
              </span>
            )}
            {health === 'unreachable' && (
              <span className="flex items-center gap-1 text-xs font-semibold text-red-400" data-testid="chat-health">
                <AlertCircle size={13} aria-hidden /> Offline
              </span>
            )}
            <button
              type="button"
              title="Clear conversation"
              aria-label="Clear conversation"
              onClick={state.clearConversation}
              className="flex h-7 w-7 items-center justify-center rounded border text-red-400 hover:bg-red-500/10"
              style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-subtle)' }}
              data-testid="chat-clear"
            >
              <Trash2 size={13} aria-hidden />
            </button>
          </div>
        </header>

        <div
          ref={listRef}
          onScroll={(event) => {
            const list = event.currentTarget;
            followRef.current = list.scrollHeight - list.scrollTop - list.clientHeight <= FOLLOW_SLACK_PX;
          }}
          className="min-h-0 flex-1 overflow-y-auto px-5 py-4"
          data-testid="chat-messages"
        >
          <div ref={contentRef} className="space-y-4">
            {messages.map((message, index) => (
              <ChatMessageView key={index} message={message} pending={isGenerating && index === messages.length - 1} />
            ))}
          </div>
        </div>

        <form
          className="flex shrink-0 items-center gap-2 border-t px-4 py-3"
          style={{ backgroundColor: 'var(--bg-panel)', borderColor: 'var(--border-subtle)' }}
          onSubmit={(event) => {
            event.preventDefault();
            // The prompt keeps the focus (from the Send button too): the next message is typed there.
            promptRef.current?.focus();
            void state.sendChat();
          }}
        >
          {/* Read-only rather than disabled while an answer comes: a disabled field drops the focus. */}
          <input
            ref={promptRef}
            type="text"
            value={state.input}
            onChange={(event) => state.setInput(event.target.value)}
            readOnly={isGenerating}
            aria-disabled={isGenerating || undefined}
            aria-label="Prompt"
            data-tab-landing
            placeholder={isRunning ? 'Type a prompt or question...' : 'Launch server to begin chat testing...'}
            className="min-w-0 flex-1 rounded border px-3 py-2 text-sm outline-none read-only:opacity-50"
            style={{ backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)', color: 'var(--text-primary)' }}
            data-testid="chat-input"
          />
          <button
            type="submit"
            disabled={isGenerating || state.input.trim() === ''}
            className="flex items-center gap-1.5 rounded px-4 py-2 text-sm font-bold transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-40"
            style={{ backgroundColor: 'var(--accent)', color: 'var(--accent-contrast)' }}
            data-testid="chat-send"
          >
            <Send size={14} aria-hidden />
            Send
          </button>
        </form>
      </div>

      <TuningPanel state={state} />
    </section>
  );
}
