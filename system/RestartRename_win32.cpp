#include "RestartRename_win32.h"

#include <windows.h>

#include <vector>

#include "ScopedKey_win32.h"

bool ReplaceAtRestart(const std::string& waiting, const std::string& target) {
    return MoveFileExA(waiting.c_str(), target.c_str(),
                       MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool CancelReplaceAtRestart(const std::string& waiting) {
    TScopedKey key;
    const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, SessionManagerKey, 0,
                                      KEY_QUERY_VALUE | KEY_SET_VALUE, key.Receive());
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    // Read and written as UTF-16: the list holds other programs' renames too, which must come
    // back exactly as they were, whatever the ANSI code page makes of their names.
    DWORD type = 0, size = 0;
    const LONG found =
        RegQueryValueExW(key.Get(), PendingRenamesValue, nullptr, &type, nullptr, &size);
    if (found == ERROR_FILE_NOT_FOUND)
        return true;
    if (found != ERROR_SUCCESS || type != REG_MULTI_SZ)
        return false;
    std::vector<wchar_t> list(size / sizeof(wchar_t) + 2, L'\0');
    if (RegQueryValueExW(key.Get(), PendingRenamesValue, nullptr, &type,
                         reinterpret_cast<BYTE*>(list.data()), &size) != ERROR_SUCCESS)
        return false;

    // The source as MoveFileEx wrote it: the NT form "\??\" and the full path.
    const int length = MultiByteToWideChar(CP_ACP, 0, waiting.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return false;
    std::wstring source(L"\\??\\");
    std::wstring path(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, waiting.c_str(), -1, &path[0], length);
    source += path.c_str();

    // Pairs of strings, source then target (an empty target deletes); the list ends at an empty
    // source or at the end of the data.
    const size_t end = size / sizeof(wchar_t);
    std::vector<wchar_t> kept;
    bool removed = false;
    for (size_t at = 0; at < end && list[at] != L'\0';) {
        const size_t sourceAt = at;
        while (at < end && list[at] != L'\0')
            at++;
        const size_t targetAt = ++at;
        while (at < end && list[at] != L'\0')
            at++;
        const size_t next = ++at;
        if (lstrcmpiW(&list[sourceAt], source.c_str()) == 0) {
            removed = true;
            continue;
        }
        kept.insert(kept.end(), list.begin() + sourceAt, list.begin() + targetAt);
        kept.insert(kept.end(), list.begin() + targetAt, list.begin() + (next <= end ? next : end));
    }
    if (!removed)
        return true;
    if (kept.empty())
        return RegDeleteValueW(key.Get(), PendingRenamesValue) == ERROR_SUCCESS;
    kept.push_back(L'\0');
    return RegSetValueExW(key.Get(), PendingRenamesValue, 0, REG_MULTI_SZ,
                          reinterpret_cast<const BYTE*>(kept.data()),
                          static_cast<DWORD>(kept.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}
