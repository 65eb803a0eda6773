import { useCallback, useEffect, useRef, useState } from 'react';
import { DEFAULT_MODEL, pingHealth, requestChat } from './chatRequest';
import type { ChatRole } from './chatRequest';
import { createRedraw } from './redraw';
import { servedModel } from './servedModel';

/** One message of the conversation; answers whose timing is known carry it. */
export interface ChatMessage {
  role: ChatRole;
  content: string;
  elapsedMs?: number;
  tokensPerSec?: number;
  /** Set on an answer that went on beyond what the playground keeps of it. */
  cut?: boolean;
  /** An answer that is the failure of the request, drawn with a cross. */
  failed?: true;
}

export type HealthState = 'idle' | 'checking' | 'healthy' | 'unreachable';

export const DEFAULT_SYSTEM_PROMPT = 'You are a helpful, intelligent AI assistant powered by llama.cpp.';
export const DEFAULT_TEMPERATURE = 0.7;
export const DEFAULT_MAX_TOKENS = 1024;
export const ERROR_PREFIX = 'Error connecting to server: ';

function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The conversation with its last message changed, when that message is an answer. */
function withLastAnswer(messages: ChatMessage[], change: Partial<ChatMessage>): ChatMessage[] {
  const last = messages[messages.length - 1];
  if (!last || last.role !== 'assistant') return messages;
  return [...messages.slice(0, -1), { ...last, ...change }];
}

export interface PlaygroundServer {
  /** The server's base address. */
  baseUrl: string;
  /** Sent as a bearer token when not empty. */
  apiKey: string;
  /** Whether the server runs as a router (--models-dir): it is asked for its models, and one of them is named. */
  routerMode: boolean;
  /** The chosen model's path, named to a router when it serves it. */
  chosenModel: string;
}

/** The playground's state and actions; everything starts afresh when the tab is shown again. */
export function usePlayground({ baseUrl, apiKey, routerMode, chosenModel }: PlaygroundServer) {
  const [messages, setMessages] = useState<ChatMessage[]>(() => [{ role: 'system', content: DEFAULT_SYSTEM_PROMPT }]);
  const [input, setInput] = useState('');
  const [temperature, setTemperature] = useState(DEFAULT_TEMPERATURE);
  const [maxTokens, setMaxTokens] = useState(DEFAULT_MAX_TOKENS);
  const [stream, setStream] = useState(true);
  const [systemPrompt, setSystemPrompt] = useState(DEFAULT_SYSTEM_PROMPT);
  const [isGenerating, setIsGenerating] = useState(false);
  const [liveSpeed, setLiveSpeed] = useState<number | undefined>(undefined);
  const [liveCount, setLiveCount] = useState(0);
  const [health, setHealth] = useState<HealthState>('idle');
  /** The model a router was last asked for; null until then, and for a server of one model. */
  const [routerModel, setRouterModel] = useState<string | null>(null);

  const generatingRef = useRef(false);
  /** The request in flight; aborting it stops the server's work on it. */
  const inFlightRef = useRef<AbortController | null>(null);
  const messagesRef = useRef(messages);
  messagesRef.current = messages;

  /** Ends the request in flight, if any; its answer and its failure are dropped. */
  const abortInFlight = useCallback(() => {
    const inFlight = inFlightRef.current;
    if (!inFlight) return;
    inFlightRef.current = null;
    inFlight.abort();
    generatingRef.current = false;
    setIsGenerating(false);
  }, []);

  // Leaving the tab unmounts the playground: the question asked there is not left running.
  useEffect(() => abortInFlight, [abortInFlight]);

  const sendChat = useCallback(async () => {
    const text = input.trim();
    if (text === '' || generatingRef.current) return;
    generatingRef.current = true;
    const controller = new AbortController();
    inFlightRef.current = controller;
    const current = () => inFlightRef.current === controller;
    const conversation: ChatMessage[] = [...messagesRef.current, { role: 'user', content: text }];
    messagesRef.current = conversation;
    setMessages(conversation);
    setInput('');
    setIsGenerating(true);
    setLiveSpeed(undefined);
    setLiveCount(0);
    // The answer so far, drawn at most every ANSWER_REDRAW_MS while pieces stream in.
    let latest: { answer: string; count: number; live: number | undefined } | null = null;
    const redraw = createRedraw(() => {
      if (!current() || latest === null) return;
      const { answer, count, live } = latest;
      setLiveCount(count);
      if (live !== undefined) setLiveSpeed(live);
      setMessages((now) => withLastAnswer(now, { content: answer }));
    });
    try {
      let model = DEFAULT_MODEL;
      if (routerMode) {
        model = await servedModel(baseUrl, apiKey, chosenModel, { signal: controller.signal });
        if (current()) setRouterModel(model);
      }
      const outcome = await requestChat(
        { baseUrl, apiKey, model, messages: conversation, temperature, maxTokens, stream },
        {
          signal: controller.signal,
          onStreamStart: () => {
            if (current()) setMessages((shown) => [...shown, { role: 'assistant', content: '' }]);
          },
          onPiece: (answer, count, live) => {
            latest = { answer, count, live: live ?? latest?.live };
            redraw.request();
          },
        },
      );
      redraw.flush();
      if (!current()) return;
      const timing = { elapsedMs: outcome.elapsedMs, tokensPerSec: outcome.tokensPerSec, ...(outcome.cut ? { cut: true } : {}) };
      if (stream) {
        setLiveSpeed(outcome.tokensPerSec);
        setLiveCount(outcome.count);
        setMessages((shown) => withLastAnswer(shown, timing));
      } else {
        setMessages((shown) => [...shown, { role: 'assistant', content: outcome.text, ...timing }]);
      }
    } catch (error) {
      // What streamed before the failure stays in place before its message.
      redraw.flush();
      if (!current()) return;
      setMessages((shown) => [...shown, { role: 'assistant', content: `${ERROR_PREFIX}${errorMessage(error)}`, failed: true }]);
    } finally {
      redraw.cancel();
      if (current()) {
        inFlightRef.current = null;
        generatingRef.current = false;
        setIsGenerating(false);
      }
    }
  }, [input, baseUrl, apiKey, routerMode, chosenModel, temperature, maxTokens, stream]);

  const ping = useCallback(async () => {
    setHealth('checking');
    setHealth((await pingHealth(baseUrl)) ? 'healthy' : 'unreachable');
  }, [baseUrl]);

  const clearConversation = useCallback(() => {
    abortInFlight();
    setMessages([{ role: 'system', content: systemPrompt }]);
  }, [systemPrompt, abortInFlight]);

  return {
    messages,
    input,
    setInput,
    temperature,
    setTemperature,
    maxTokens,
    setMaxTokens,
    stream,
    setStream,
    systemPrompt,
    setSystemPrompt,
    isGenerating,
    liveSpeed,
    liveCount,
    health,
    routerModel,
    sendChat,
    ping,
    clearConversation,
  };
}

export type PlaygroundState = ReturnType<typeof usePlayground>;
