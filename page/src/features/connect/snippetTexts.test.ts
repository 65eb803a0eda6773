import { describe, expect, it } from 'vitest';
import { buildSnippets, connectEndpoint, continueTitle, keyText, modelId } from './snippetTexts';

describe('derived values', () => {
  it.each([
    ['0.0.0.0', 8080, 'http://127.0.0.1:8080/v1'],
    ['127.0.0.1', 9000, 'http://127.0.0.1:9000/v1'],
    ['192.168.1.5', 8081, 'http://192.168.1.5:8081/v1'],
    ['0.0.0.0 ', 8080, 'http://0.0.0.0 :8080/v1'],
  ])('endpoint of %j:%d is %s', (host, port, expected) => {
    expect(connectEndpoint(host, port)).toBe(expected);
  });

  it.each([
    [undefined, 'default', 'Local Llama Model'],
    [null, 'default', 'Local Llama Model'],
    ['qwen2.5-7b-instruct-q4_k_m.gguf', 'qwen2.5-7b-instruct-q4_k_m.gguf', 'qwen2.5-7b-instruct-q4_k_m'],
    ['MODEL.GGUF', 'MODEL.GGUF', 'MODEL'],
    ['a.gguf.gguf', 'a.gguf.gguf', 'a.gguf'],
    ['weights.bin', 'weights.bin', 'weights.bin'],
  ])('model %j gives id %j and title %j', (name, id, title) => {
    expect(modelId(name)).toBe(id);
    expect(continueTitle(name)).toBe(title);
  });

  it.each([
    ['qwen.gguf', 'gpt-4o'],
    [undefined, 'chat'],
  ])('model %j with the alias %j is named by the alias', (name, alias) => {
    expect(modelId(name, alias)).toBe(alias);
    expect(continueTitle(name, alias)).toBe(alias);
    const texts = buildSnippets({ serverHost: 'h', serverPort: 1, apiKey: '', activeModelName: name, modelAlias: alias });
    expect(JSON.parse(texts.continueConfig).models[0]).toMatchObject({ title: alias, model: alias });
    expect(texts.python).toContain(`model="${alias}",`);
    expect(texts.curl).toContain(`"model": "${alias}",`);
  });

  it('uses "not-needed" for an empty key', () => {
    expect([keyText(''), keyText('sk-1')]).toEqual(['not-needed', 'sk-1']);
  });
});

describe('buildSnippets', () => {
  const texts = buildSnippets({ serverHost: '0.0.0.0', serverPort: 8080, apiKey: '', activeModelName: 'Qwen.GGUF' });

  it('builds the Continue entry as indented JSON', () => {
    expect(texts.continueConfig).toBe(
      [
        '{',
        '  "models": [',
        '    {',
        '      "title": "Qwen",',
        '      "provider": "openai",',
        '      "model": "Qwen.GGUF",',
        '      "apiBase": "http://127.0.0.1:8080/v1",',
        '      "apiKey": "not-needed"',
        '    }',
        '  ]',
        '}',
      ].join('\n'),
    );
    const quoted = buildSnippets({ serverHost: 'h', serverPort: 1, apiKey: 'a"b\\c', activeModelName: undefined });
    expect(JSON.parse(quoted.continueConfig).models[0]).toMatchObject({ apiKey: 'a"b\\c', title: 'Local Llama Model', model: 'default' });
  });

  it('builds the Python snippet', () => {
    expect(texts.python).toBe(
      [
        'from openai import OpenAI',
        '',
        'client = OpenAI(',
        '    base_url="http://127.0.0.1:8080/v1",',
        '    api_key="not-needed"',
        ')',
        '',
        'response = client.chat.completions.create(',
        '    model="Qwen.GGUF",',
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
      ].join('\n'),
    );
  });

  it('builds the cURL command, with plain values as given', () => {
    const t = buildSnippets({ serverHost: 'localhost', serverPort: 9090, apiKey: 'sk-abc_1.2', activeModelName: undefined });
    expect(t.curl).toBe(
      [
        'curl "http://localhost:9090/v1/chat/completions" \\',
        '  -H "Content-Type: application/json" \\',
        '  -H "Authorization: Bearer sk-abc_1.2" \\',
        "  -d '{",
        '    "model": "default",',
        '    "messages": [{"role": "user", "content": "Hello!"}],',
        '    "temperature": 0.7',
        "  }'",
      ].join('\n'),
    );
    expect(t.python).toContain('    api_key="sk-abc_1.2"\n');
  });

  it('quotes other values for bash in the cURL text and as Python literals', () => {
    const t = buildSnippets({ serverHost: 'h', serverPort: 1, apiKey: 'pa$$word', activeModelName: 'Bob\'s "model".gguf' });
    expect(t.curl.split('\n')[2]).toBe("  -H 'Authorization: Bearer pa$$word' \\");
    expect(t.curl.split('\n')[4]).toBe(`    "model": "Bob'\\''s \\"model\\".gguf",`);
    expect(t.python).toContain('    api_key="pa$$word"\n');
    expect(t.python).toContain('    model="Bob\'s \\"model\\".gguf",\n');
    const odd = buildSnippets({ serverHost: 'h', serverPort: 1, apiKey: 'tab\tkey', activeModelName: undefined });
    expect(odd.curl.split('\n')[2]).toBe("  -H $'Authorization: Bearer tab\\tkey' \\");
    expect(odd.python).toContain('    api_key="tab\\tkey"\n');
  });
});
