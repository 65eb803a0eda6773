// The texts the connect dialog offers to outside tools, built afresh from the
// option values at every drawing. Each value is written for its language, so
// that a pasted snippet hands it on exactly: plain values as they are, others
// quoted for bash (cURL) or as a Python string literal.

import { isPlainPosix, posixPasteQuote } from '../../export/quoting';

export type ConnectTab = 'url' | 'vscode' | 'webui' | 'python' | 'curl';

export const CONNECT_TABS: readonly ConnectTab[] = ['url', 'vscode', 'webui', 'python', 'curl'];

export interface SnippetInputs {
  serverHost: string;
  serverPort: number;
  apiKey: string;
  activeModelName: string | null | undefined;
  /** The name the server gives its model (--alias); null or absent without one. */
  modelAlias?: string | null;
}

/** The server's OpenAI-compatible base address: the client endpoint followed by "/v1". */
export function connectEndpoint(serverHost: string, serverPort: number): string {
  const host = serverHost === '0.0.0.0' ? '127.0.0.1' : serverHost;
  return `http://${host}:${serverPort}/v1`;
}

/** The model a client names: the server's alias when it has one, else the model's file name, else "default". */
export function modelId(activeModelName: string | null | undefined, modelAlias: string | null = null): string {
  return modelAlias ?? activeModelName ?? 'default';
}

export function keyText(apiKey: string): string {
  return apiKey === '' ? 'not-needed' : apiKey;
}

export function continueTitle(activeModelName: string | null | undefined, modelAlias: string | null = null): string {
  if (modelAlias !== null) return modelAlias;
  if (activeModelName === null || activeModelName === undefined) return 'Local Llama Model';
  return activeModelName.replace(/\.gguf$/i, '');
}

/**
 * A Python string literal holding the text exactly. JSON's string form is one:
 * its escapes mean the same in Python, and a plain text comes out as the text
 * in double quotes.
 */
export function pythonString(text: string): string {
  return JSON.stringify(text);
}

/** A word of the cURL command: in double quotes when plain, else quoted for bash. */
function curlWord(text: string): string {
  return isPlainPosix(text) ? `"${text}"` : posixPasteQuote(text);
}

/** A JSON string inside the single-quoted body of the cURL command. */
function curlBodyString(text: string): string {
  return JSON.stringify(text).replace(/'/g, `'\\''`);
}

export interface SnippetTexts {
  endpoint: string;
  modelId: string;
  keyText: string;
  continueConfig: string;
  python: string;
  curl: string;
}

export function buildSnippets({ serverHost, serverPort, apiKey, activeModelName, modelAlias = null }: SnippetInputs): SnippetTexts {
  const endpoint = connectEndpoint(serverHost, serverPort);
  const id = modelId(activeModelName, modelAlias);
  const key = keyText(apiKey);

  const continueConfig = JSON.stringify(
    { models: [{ title: continueTitle(activeModelName, modelAlias), provider: 'openai', model: id, apiBase: endpoint, apiKey: key }] },
    null,
    2,
  );

  const python = [
    'from openai import OpenAI',
    '',
    'client = OpenAI(',
    `    base_url=${pythonString(endpoint)},`,
    `    api_key=${pythonString(key)}`,
    ')',
    '',
    'response = client.chat.completions.create(',
    `    model=${pythonString(id)},`,
    '    messages=[',
    '        {"role": "system", "content": "You are a helpful assistant."},',
    '        {"role": "user", "content": "Hello world!"}',
    '    ],',
    '    temperature=0.7,',
    '    stream=True',
    ')',
    '',
    'for chunk in response:',
    '    content = chunk.choices[0].delta.content or ""',
    '    print(content, end="", flush=True)',
    'print()',
  ].join('\n');

  const curl = [
    `curl ${curlWord(`${endpoint}/chat/completions`)} \\`,
    '  -H "Content-Type: application/json" \\',
    `  -H ${curlWord(`Authorization: Bearer ${key}`)} \\`,
    "  -d '{",
    `    "model": ${curlBodyString(id)},`,
    '    "messages": [{"role": "user", "content": "Hello!"}],',
    '    "temperature": 0.7',
    "  }'",
  ].join('\n');

  return { endpoint, modelId: id, keyText: key, continueConfig, python, curl };
}
