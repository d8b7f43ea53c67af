#include "SystemLibraries_win32.h"

namespace {

// Not in the headers for the Windows versions this program is built for.
constexpr DWORD SearchSystemFolderOnly = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
using TSetDllDirectoryA = BOOL(WINAPI*)(LPCSTR);

// An entry of kernel32 that older systems lack: null there.
template <typename TFunction>
TFunction KernelEntry(const char* name) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel ? reinterpret_cast<TFunction>(
                        reinterpret_cast<void (*)()>(GetProcAddress(kernel, name)))
                  : nullptr;
}

}  // namespace

void RestrictLibrarySearch() {
    if (const auto setDefaultDirectories =
            KernelEntry<TSetDefaultDllDirectories>("SetDefaultDllDirectories"))
        setDefaultDirectories(SearchSystemFolderOnly);
    // An empty text takes the current folder out of the search (Windows XP SP1 and later).
    if (const auto setDllDirectory = KernelEntry<TSetDllDirectoryA>("SetDllDirectoryA"))
        setDllDirectory("");
}

std::string SystemFilePath(const char* fileName) {
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    if (length == 0 || length >= sizeof(folder))
        return std::string();
    std::string path(folder, length);
    if (path.back() != '\\')
        path += '\\';
    return path + fileName;
}

HMODULE LoadSystemLibrary(const char* fileName) {
    const std::string path = SystemFilePath(fileName);
    if (path.empty())
        return nullptr;
    // With a full path this looks for the library's own imports in its folder, not beside the
    // program: the safe order where SetDefaultDllDirectories is missing.
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC SystemLibraryEntry(const char* fileName, const char* entryName) {
    // Never freed: held for the life of the process (a second load only counts up).
    HMODULE library = LoadSystemLibrary(fileName);
    return library ? GetProcAddress(library, entryName) : nullptr;
}
