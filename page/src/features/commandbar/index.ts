export { CommandBar } from './CommandBar';
export type { CommandBarProps } from './CommandBar';
export { displayArg, displayArgs, displayBinary, formatCommandLine, SECRET_MASK } from './formatCommandLine';
