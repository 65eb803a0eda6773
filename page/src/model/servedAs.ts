// What the server's clients (the playground, the connection snippets) learn from
// the command line the server is started with.

export const MODELS_DIR_FLAG = '--models-dir';
export const ALIAS_FLAG = '--alias';

/** The text written after the last `flag` of an argument list; undefined when the list has none. */
export function argumentAfter(args: readonly string[], flag: string): string | undefined {
  const at = args.lastIndexOf(flag);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : undefined;
}

export interface ServedAs {
  /** Whether the server runs as a router: it serves the models of a folder, each by its own id. */
  routerMode: boolean;
  /** The name the server gives its model: the first of --alias's comma-separated names; null without one. */
  modelAlias: string | null;
}

/** How a server started with these arguments names what it serves. */
export function servedAs(args: readonly string[]): ServedAs {
  const alias = (argumentAfter(args, ALIAS_FLAG) ?? '')
    .split(',')
    .map((name) => name.trim())
    .find((name) => name !== '');
  return { routerMode: args.includes(MODELS_DIR_FLAG), modelAlias: alias ?? null };
}
