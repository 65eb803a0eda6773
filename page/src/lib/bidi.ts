// Names that come from the disk or from a server (file names, paths, model ids)
// are shown so that they read as they are stored: they cannot reorder the text
// around them, and a direction control inside them is shown, not obeyed. A file
// named "rtl-\u202Efdp.exe.gguf" would otherwise read "rtl-fugg.exe.pdf".

/**
 * The characters that change the direction of the text after them: the
 * embeddings and overrides (LRE RLE PDF LRO RLO), the isolates (LRI RLI FSI
 * PDI) and the invisible marks (LRM RLM ALM).
 */
const DIRECTION_CONTROLS = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/gu;

/** Letters of the scripts written from right to left (Hebrew, Arabic, Syriac, Thaana, N'Ko and their kin). */
const RIGHT_TO_LEFT = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;

/** The code of a character as "U+XXXX". */
function codeOf(char: string): string {
  return `U+${char.codePointAt(0)!.toString(16).toUpperCase().padStart(4, '0')}`;
}

/** The text with every direction control written as its code in angle brackets, e.g. "⟨U+202E⟩". */
export function revealDirectionControls(text: string): string {
  return text.replace(DIRECTION_CONTROLS, (char) => `\u27e8${codeOf(char)}\u27e9`);
}

const FIRST_STRONG_ISOLATE = '\u2068';
const POP_DIRECTIONAL_ISOLATE = '\u2069';

/**
 * A name for a line of plain text (a console line, an entry of a choice list):
 * its direction controls shown, and, when it holds right-to-left letters or
 * controls, set between an isolate's marks (FSI ... PDI), which keep it from
 * reordering the rest of the line as <bdi> does in a page. Other names come
 * back unchanged.
 */
export function isolatedText(text: string): string {
  const revealed = revealDirectionControls(text);
  if (revealed === text && !RIGHT_TO_LEFT.test(text)) return text;
  return `${FIRST_STRONG_ISOLATE}${revealed}${POP_DIRECTIONAL_ISOLATE}`;
}
