import type { ReactNode } from 'react';
import { Lightbulb } from 'lucide-react';
import { CopyButton } from './CopyButton';
import type { ConnectCopyMark } from './connectState';
import { copyStateOf } from '../../lib/copyWithMark';
import type { CopyMark } from '../../lib/copyWithMark';
import type { SnippetTexts } from './snippetTexts';
import { IsolatedName } from '../../ui/IsolatedName';

export interface TabBodyProps {
  texts: SnippetTexts;
  apiKey: string;
  mark: CopyMark<ConnectCopyMark> | null;
  copy(mark: ConnectCopyMark, text: string): void;
}

const PRE_CLASS =
  'select-text overflow-x-auto whitespace-pre rounded-lg border border-white/10 bg-black/40 p-3 text-[11px] leading-relaxed text-slate-200';

function SnippetHead({ children, action }: { children: ReactNode; action?: ReactNode }) {
  return (
    <div className="mb-2 flex items-center justify-between gap-3">
      <p className="font-sans text-xs text-slate-400">{children}</p>
      {action}
    </div>
  );
}

function Code({ children, className = 'text-slate-200' }: { children: ReactNode; className?: string }) {
  return <code className={`rounded bg-white/5 px-1 font-mono ${className}`}>{children}</code>;
}

export function UrlTab({ texts, apiKey, mark, copy }: TabBodyProps) {
  return (
    <div className="space-y-4">
      <div>
        <p className="mb-2 text-xs font-semibold text-slate-300">OpenAI Base URL (Plug into any OpenAI-compatible client):</p>
        <div className="flex items-center gap-2 rounded-lg border border-emerald-500/30 bg-black/40 px-3 py-2">
          <span className="min-w-0 flex-1 select-all truncate text-sm font-bold text-emerald-400" data-testid="connect-endpoint">
            {texts.endpoint}
          </span>
          <CopyButton label="Copy" state={copyStateOf(mark, 'url')} onCopy={() => copy('url', texts.endpoint)} testId="copy-url" />
        </div>
      </div>
      <div className="grid grid-cols-2 gap-3">
        <div className="min-w-0 rounded-lg border border-white/10 bg-white/5 p-3">
          <div className="text-[10px] font-bold uppercase tracking-wider text-slate-400">API Key</div>
          <div className="mt-1 truncate text-xs text-slate-200" data-testid="connect-key">
            {apiKey === '' ? '(Optional / anything)' : apiKey}
          </div>
        </div>
        <div className="min-w-0 rounded-lg border border-white/10 bg-white/5 p-3">
          <div className="text-[10px] font-bold uppercase tracking-wider text-slate-400">Model Identifier</div>
          <IsolatedName
            text={texts.modelId}
            title={texts.modelId}
            className="mt-1 block truncate text-xs text-slate-200"
            testId="connect-model"
          />
        </div>
      </div>
      <p className="rounded-lg border border-amber-500/30 bg-amber-500/10 p-3 font-sans text-xs leading-relaxed text-amber-200">
        <Lightbulb size={12} className="mr-1 inline-block align-[-2px]" aria-hidden />
        Any application that works with the official OpenAI API (like Continue in VS Code, Roo Code, LibreChat, Obsidian Smart Connections,
        or SillyTavern) can point directly to this endpoint with zero code changes!
      </p>
    </div>
  );
}

export function VscodeTab({ texts, mark, copy }: TabBodyProps) {
  return (
    <div>
      <SnippetHead
        action={
          <CopyButton
            label="Copy JSON"
            state={copyStateOf(mark, 'vscode')}
            onCopy={() => copy('vscode', texts.continueConfig)}
            testId="copy-vscode"
          />
        }
      >
        Paste into your <Code>~/.continue/config.json</Code>:
      </SnippetHead>
      <pre className={PRE_CLASS} data-testid="snippet-vscode">
        {texts.continueConfig}
      </pre>
    </div>
  );
}

export function WebuiTab({ texts }: TabBodyProps) {
  return (
    <div>
      <p className="mb-3 text-sm font-bold text-slate-200">OpenWebUI / LibreChat Setup:</p>
      <ol className="list-decimal space-y-2 pl-5 font-sans text-xs leading-relaxed text-slate-300" data-testid="webui-steps">
        <li>
          Open your WebUI Settings → <strong>Connections / OpenAI API</strong>.
        </li>
        <li>
          Set <strong>API Base URL</strong> to: <Code className="text-emerald-400">{texts.endpoint}</Code>
        </li>
        <li>
          Set <strong>API Key</strong> to: <Code className="text-amber-400">{texts.keyText}</Code> (or any string if authentication is
          disabled).
        </li>
        <li>
          Click <strong>Verify Connection</strong> to instantly populate all available models.
        </li>
      </ol>
    </div>
  );
}

export function PythonTab({ texts, mark, copy }: TabBodyProps) {
  return (
    <div>
      <SnippetHead
        action={
          <CopyButton
            label="Copy Code"
            state={copyStateOf(mark, 'python')}
            onCopy={() => copy('python', texts.python)}
            testId="copy-python"
          />
        }
      >
        Python snippet using the official <Code>openai</Code> package:
      </SnippetHead>
      <pre className={PRE_CLASS} data-testid="snippet-python">
        {texts.python}
      </pre>
    </div>
  );
}

export function CurlTab({ texts, mark, copy }: TabBodyProps) {
  return (
    <div>
      <SnippetHead
        action={
          <CopyButton label="Copy cURL" state={copyStateOf(mark, 'curl')} onCopy={() => copy('curl', texts.curl)} testId="copy-curl" />
        }
      >
        Test with cURL in terminal:
      </SnippetHead>
      <pre className={PRE_CLASS} data-testid="snippet-curl">
        {texts.curl}
      </pre>
    </div>
  );
}
