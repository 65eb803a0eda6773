// Texts that a careless quoting would split, expand or run, shared by the
// tests that hand texts to a shell or an interpreter and read them back.

export const AWKWARD = [
  'say "hi"', "it's", "'", '"', '"unbalanced', 'x"&echo INJECTED&"', '%PATH%', '%0 %1 %*', '%%', '$HOME',
  '${HOME}', '$(echo run)', '`echo run`', 'a & b', 'a&&b', 'a|b', 'a;b', 'wow!', '!PATH!', '^caret^',
  '(paren)', '<in >out', '*.gguf', '?', '~', '#hash', 'ĉäß 漢', '-x', '--', '-0.5', '-a.b', '-c:d', '',
  'C:\\dir with space\\', 'C:\\trailing\\', '\\"', 'back\\\\"q', 'tab\there', 'it\u2019s', ' lead and trail ',
];

export const MULTILINE = ['line one\nline two', 'cr\rlf'];
