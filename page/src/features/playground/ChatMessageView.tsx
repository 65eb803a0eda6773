import { memo } from 'react';
import type { CSSProperties } from 'react';
import { Bot, CircleX, Clock, Scissors, Sparkles, User, Zap } from 'lucide-react';
import { ANSWER_CUT_NOTICE } from './answerLimits';
import { ANSWER_BLOCK_CHARS, answerBlocks } from './answerBlocks';
import type { ChatMessage } from './usePlayground';

/** The line height of an answer (text-sm) and the characters a line of the bubble holds, about. */
const LINE_PX = 20;
const LINE_CHARS = 100;

/** About how high a block of text is drawn: its lines, long ones wrapped. */
function estimatedHeight(text: string): number {
  let lines = 0;
  for (let start = 0; start <= text.length;) {
    const end = text.indexOf('\n', start);
    const length = (end < 0 ? text.length : end) - start;
    lines += Math.max(1, Math.ceil(length / LINE_CHARS));
    if (end < 0) break;
    start = end + 1;
  }
  return lines * LINE_PX;
}

/**
 * A block of a long answer: laid out and drawn only while it is near the view. Until it
 * has been drawn once it takes the height its text would about take, then the height
 * it had.
 */
const AnswerBlock = memo(function AnswerBlock({ text }: { text: string }) {
  const style: CSSProperties = { contentVisibility: 'auto', containIntrinsicSize: `auto ${estimatedHeight(text)}px` };
  return <div style={style}>{text}</div>;
});

/** An answer's text: as it is when short, in blocks when long. */
function AnswerText({ text }: { text: string }) {
  if (text.length <= ANSWER_BLOCK_CHARS) return <>{text}</>;
  return (
    <>
      {answerBlocks(text).map((block, i) => (
        <AnswerBlock key={i} text={block} />
      ))}
    </>
  );
}

export interface ChatMessageViewProps {
  message: ChatMessage;
  /** True for the last message while an answer is being generated. */
  pending: boolean;
}

/** One message: the system prompt card, a user bubble or an answer bubble with its timing. */
export const ChatMessageView = memo(function ChatMessageView({ message, pending }: ChatMessageViewProps) {
  if (message.role === 'system') {
    return (
      <div
        className="rounded-lg border px-4 py-3 text-xs"
        style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-medium)' }}
        data-testid="chat-system"
      >
        <div className="mb-1 flex items-center gap-1.5 font-bold uppercase tracking-wider" style={{ color: 'var(--accent)' }}>
          <Sparkles size={12} aria-hidden />
          System Prompt:
        </div>
        <p className="whitespace-pre-wrap" style={{ color: 'var(--text-secondary)' }}>
          {message.content}
        </p>
      </div>
    );
  }

  if (message.role === 'user') {
    return (
      <div className="flex items-start justify-end gap-2" data-testid="chat-user">
        <div
          className="max-w-[75%] whitespace-pre-wrap break-words rounded-lg rounded-tr-sm px-3.5 py-2 text-sm"
          style={{ backgroundColor: 'var(--accent)', color: 'var(--accent-contrast)' }}
        >
          {message.content}
        </div>
        <User size={18} className="mt-1 shrink-0 text-slate-400" aria-hidden />
      </div>
    );
  }

  const showTiming = message.tokensPerSec !== undefined;
  // A long answer's blocks out of view have no width of their own: the bubble takes its widest.
  const long = message.content.length > ANSWER_BLOCK_CHARS;
  return (
    <div className="flex items-start gap-2" data-testid="chat-assistant">
      <Bot size={18} className="mt-1 shrink-0" style={{ color: 'var(--accent)' }} aria-hidden />
      <div
        className={`${long ? 'w-[75%]' : 'max-w-[75%]'} select-text rounded-lg rounded-tl-sm border px-3.5 py-2 text-sm`}
        style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-subtle)', color: 'var(--text-primary)' }}
      >
        <div className="whitespace-pre-wrap break-words" data-testid="chat-answer">
          {message.content === '' && pending ? (
            <span className="animate-pulse text-[color:var(--text-secondary)]">Generating response...</span>
          ) : message.failed ? (
            <>
              <CircleX size={14} className="mr-1 inline-block align-[-2px] text-rose-400" aria-label="Failed:" data-testid="chat-failed" />
              {message.content}
            </>
          ) : (
            <AnswerText text={message.content} />
          )}
        </div>
        {message.cut === true && (
          <p className="mt-2 flex items-center gap-1.5 text-[11px] text-amber-400" data-testid="chat-cut">
            <Scissors size={11} className="shrink-0" aria-hidden />
            {ANSWER_CUT_NOTICE}
          </p>
        )}
        {showTiming && (
          <div
            className="mt-2 flex items-center gap-3 border-t pt-1.5 text-[10px] text-slate-400"
            style={{ borderColor: 'var(--border-subtle)' }}
            data-testid="chat-timing"
          >
            <span className="flex items-center gap-1">
              <Zap size={10} aria-hidden />
              {message.tokensPerSec} tokens/sec
            </span>
            <span className="flex items-center gap-1">
              <Clock size={10} aria-hidden />
              {message.elapsedMs}ms
            </span>
          </div>
        )}
      </div>
    </div>
  );
});
