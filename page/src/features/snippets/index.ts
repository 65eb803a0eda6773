export { OpenAiModal } from './OpenAiModal';
export type { OpenAiModalProps } from './OpenAiModal';
export { buildSnippets, connectEndpoint, continueTitle, keyText, modelId } from './snippetTexts';
export type { ConnectTab, SnippetTexts } from './snippetTexts';
