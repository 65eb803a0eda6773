import type { FlagDefinition } from '../../catalogue';

// llama-server refuses an argument it does not know, or one whose value it cannot
// read, before it loads anything, and ends with exit code 1:
//   error: invalid argument: --no-such-option
//   error: invalid argument: on                      (b4748's bare -fa and a value)
//   error while handling argument "--flash-attn": expected value for argument
const INVALID_ARGUMENT = /^error: invalid argument: (.+?)\s*$/;
const HANDLING_ARGUMENT = /^error while handling argument "([^"]+)"/;

/** The argument a line of the server says it refused, or null for any other line. */
export function refusedArgument(line: string): string | null {
  if (!line.startsWith('error')) return null;
  return (INVALID_ARGUMENT.exec(line) ?? HANDLING_ARGUMENT.exec(line))?.[1] ?? null;
}

/** What a start wrote, kept to tell which option a refused argument came from. */
export interface Launch {
  readonly args: readonly string[];
  readonly flags: readonly FlagDefinition[];
}

/** The option a refused argument belongs to: the option itself, or the one whose value it followed. */
function refusedOption(argument: string, launch: Launch): { def: FlagDefinition | undefined; written: string } {
  const byForm = (form: string) => launch.flags.find((def) => def.flag === form || def.offFlag === form);
  const own = byForm(argument);
  if (own) return { def: own, written: argument };
  const at = launch.args.indexOf(argument);
  const before = at > 0 ? launch.args[at - 1] : undefined;
  const owner = before === undefined ? undefined : byForm(before);
  return owner ? { def: owner, written: `${before} ${argument}` } : { def: undefined, written: argument };
}

/**
 * The console's line after a start that the server ended at once because it
 * refused an argument: which option it was, and how to adapt the options to
 * the build (its own help, read by the help ingest).
 */
export function refusedOptionHint(argument: string, launch: Launch): string {
  const { def, written } = refusedOption(argument, launch);
  const what = def ? `the option "${def.name}" (${written})` : `the argument "${written}"`;
  return (
    `[SYSTEM] This llama-server build refused ${what}: it takes the option in another form, or does not know it. ` +
    'Importing its own help adapts the options to this build: Tools > "Ingest from --help..." (Ctrl+H), "Run --help", ' +
    'then "Parse & Update Matrix".'
  );
}
