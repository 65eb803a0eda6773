#include <windows.h>

#include "platform/windows/wide.hpp"
#include "probe.hpp"

namespace orvane::test {

std::string server_standin() {
    // Next to the Windows tests, one folder down from this test executable.
    wchar_t path[MAX_PATH];
    const DWORD got = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, got);
    folder = folder.substr(0, folder.find_last_of(L"\\/") + 1);
    return platform::win::wtf8(folder + L"windows\\win_child.exe");
}

std::vector<std::string> server_standin_prefix() { return {"server"}; }

bool process_ended(long pid) {
    const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (handle == nullptr) return true;  // no such process any more
    const bool ended = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    CloseHandle(handle);
    return ended;
}

}  // namespace orvane::test
