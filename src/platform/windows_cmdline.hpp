#pragma once
// The command line of a Windows process, built from an argument list. Windows hands a
// child one text; the child's C runtime splits it back into arguments. These functions are
// pure (texts in UTF-8, out in UTF-8) so that they are built and tested on every platform.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::windows_cmdline {

struct CommandLine {
    bool ok = false;
    std::string text;   // the whole command line when ok
    std::string error;  // why the arguments cannot be passed when !ok
};

// One argument written so that the C runtime's split (and CommandLineToArgvW) gives it
// back exactly: quoted when it is empty or holds a blank, tab, line end or quotation mark;
// a quotation mark written as \"; backslashes doubled only where they come before a
// quotation mark (an inner one or the closing one).
std::string quote_argument(std::string_view argument);

// The command line of an ordinary program: the program quoted as the first word (the
// runtime reads the first word up to the next quotation mark, without escapes), then each
// argument by quote_argument, separated by single blanks. Refused: a program path that
// holds a quotation mark, or any text holding a NUL character.
CommandLine program_command_line(std::string_view program, const std::vector<std::string>& args);

// True when the path names a batch file (".bat" or ".cmd", any letter case), which only the
// command interpreter can run.
bool is_batch_file(std::string_view path);

// The command line handed to cmd.exe for a batch file:
//   cmd.exe /e:ON /v:OFF /d /c ""script" arg1 arg2"
// The interpreter reads that line itself, so each argument is made safe for it: quoted
// whenever it holds anything but letters, digits and #$*+-./:?@\_ (so & | < > ^ ( ) and the
// like stay inside quotes), a quotation mark doubled (the quoting never ends), backslashes
// doubled before a quotation mark, and every % written as %%cd:~,% (an empty substring of
// a variable), so that no %NAME% is expanded; delayed expansion (!NAME!) is off by /v:OFF
// and AutoRun commands by /d. Refused, since the interpreter would cut the line there: an
// argument holding a carriage return or a line feed; and a script path that holds a
// quotation mark or ends with a backslash, or any text holding a NUL character.
CommandLine batch_command_line(std::string_view script, const std::vector<std::string>& args);

}  // namespace orvane::platform::windows_cmdline
