// Helpers that several features share: page-long stores, the copy button's
// mark, and the blank-character rules of the help reader and the forms.
export { createPageStore, usePageStore } from './pageStore';
export type { PageStore } from './pageStore';
export { copyStateOf, copyWithMark } from './copyWithMark';
export type { CopyMark } from './copyWithMark';
export { isBlankChar, isBlankText, trimBlanks } from './text';
