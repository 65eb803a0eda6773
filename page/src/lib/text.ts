// Character classes shared by the help reader and the option forms.

/** The Unicode White_Space characters. */
const BLANK = /[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]/;
const LEADING_BLANKS = /^[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+/;
const TRAILING_BLANKS = /[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$/;

export function isBlankChar(c: string | undefined): boolean {
  return c !== undefined && BLANK.test(c);
}

/** The text without the blanks at both its ends. */
export function trimBlanks(text: string): string {
  return text.replace(LEADING_BLANKS, '').replace(TRAILING_BLANKS, '');
}

/** True when nothing is left of the text once its blanks are removed. */
export function isBlankText(text: string): boolean {
  return trimBlanks(text) === '';
}
