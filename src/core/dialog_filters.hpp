#pragma once
// File-type filters of the native dialogs, as the page sends them: a list of
// {name, extensions} where each extension is bare ("gguf") or the wildcard "*".

#include <string>
#include <vector>

#include "core/json.hpp"

namespace orvane::core {

// One entry of a dialog's type list, e.g. "Models (*.gguf *.bin)"; "*" matches every file.
// A missing or empty `filters` gives no entries (the dialog then shows every file).
// Answers false with `error` set when `filters` is present but not a list of
// {name: text, extensions: [text...]}.
bool dialog_name_filters(const Payload& filters, std::vector<std::string>& out, std::string& error);

}  // namespace orvane::core
