export { ConnectModal } from './ConnectModal';
export type { ConnectModalProps } from './ConnectModal';
export { buildSnippets, connectEndpoint, continueTitle, keyText, modelId } from './snippetTexts';
export type { ConnectTab, SnippetTexts } from './snippetTexts';
