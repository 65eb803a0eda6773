import { describe, expect, it } from 'vitest';
import { isolatedText, revealDirectionControls } from './bidi';

const FSI = '\u2068';
const PDI = '\u2069';

describe('names from the disk or a server', () => {
  it.each([
    ['rtl-\u202efdp.exe.gguf', 'rtl-⟨U+202E⟩fdp.exe.gguf'],
    ['\u202a\u202b\u202c\u202d', '⟨U+202A⟩⟨U+202B⟩⟨U+202C⟩⟨U+202D⟩'],
    ['a\u2066b\u2067c\u2068d\u2069', 'a⟨U+2066⟩b⟨U+2067⟩c⟨U+2068⟩d⟨U+2069⟩'],
    ['\u200e\u200f\u061c', '⟨U+200E⟩⟨U+200F⟩⟨U+061C⟩'],
    ['qwen2.5-7b-q4_k_m.gguf', 'qwen2.5-7b-q4_k_m.gguf'],
    ['מודל-7b.gguf', 'מודל-7b.gguf'],
  ])('%j shows its direction controls as %j', (name, shown) => {
    expect(revealDirectionControls(name)).toBe(shown);
  });

  it.each([
    ['/home/user/Models/qwen2.5-7b.gguf', '/home/user/Models/qwen2.5-7b.gguf'],
    ['C:\\Program Files\\llama\\llama-server.exe', 'C:\\Program Files\\llama\\llama-server.exe'],
    ['ĉäß 漢 😀.gguf', 'ĉäß 漢 😀.gguf'],
    ['/m/מודל 7.gguf', `${FSI}/m/מודל 7.gguf${PDI}`],
    ['/m/نموذج.gguf', `${FSI}/m/نموذج.gguf${PDI}`],
    ['rtl-\u202efdp.exe.gguf', `${FSI}rtl-⟨U+202E⟩fdp.exe.gguf${PDI}`],
  ])('%j in a line of text is %j', (name, text) => {
    expect(isolatedText(name)).toBe(text);
  });
});
