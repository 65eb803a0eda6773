#include "probe.hpp"
#include "proc_probe.hpp"

namespace orvane::test {

std::string server_standin() { return ORVANE_FIXTURE_BIN_DIR "/standin_server"; }
std::vector<std::string> server_standin_prefix() { return {}; }

bool process_ended(long pid) {
    char state = 0;
    long parent = 0;
    return !process_state(pid, state, parent) || state == 'Z' || state == 'X';
}

}  // namespace orvane::test
