/*
 * Reads the paths of system folders from the Explorer "Shell Folders" and CurrentVersion registry
 * keys. It also writes and reads shell links through the shell's link object and its IPersistFile
 * interface. The registry readers accept only REG_SZ text of up to 260 characters, and give empty
 * text for anything else. The link functions need COM on the calling thread, and they refuse link
 * paths that do not fit in 260 wide characters, so no link is saved under a shortened name.
 */
#include "Shortcuts_win32.h"

#include <objidl.h>
#include <shlobj.h>

#include "ScopedCom_win32.h"
#include "ScopedKey_win32.h"
#include "ZeroEndedText.h"

namespace {

constexpr char ShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char CurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr int LinkPathChars = 260;

// Opens a key for reading; the result's Get() is null when it does not open.
void OpenForReading(HKEY root, const char* name, TScopedKey& key) {
    // Resetting to null lets callers test Get() alone, whatever the failed call left in the key.
    if (RegOpenKeyExA(root, name, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        *key.Receive() = nullptr;
}

}  // namespace

std::string ReadStringValue(HKEY key, const char* name) {
    // 260 characters plus a terminating zero. A longer value makes the query fail, so the result
    // is empty.
    char buffer[261];
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::string();
    // The stored text need not end in a zero within the buffer.
    return TextUpToZero(buffer, size < sizeof(buffer) ? size : sizeof(buffer));
}

std::string GetProgramsFolder() {
    // The low byte of GetVersion is the major version. Systems below 4 get no Programs folder.
    if (LOBYTE(LOWORD(GetVersion())) < 4)
        return std::string();
    {
        TScopedKey common;
        OpenForReading(HKEY_LOCAL_MACHINE, ShellFoldersKey, common);
        if (common.Get()) {
            // The all-users folder wins. A missing key, missing value or empty value falls back to
            // the current user's folder.
            std::string folder = ReadStringValue(common.Get(), "Common Programs");
            if (!folder.empty())
                return folder;
        }
    }
    TScopedKey user;
    OpenForReading(HKEY_CURRENT_USER, ShellFoldersKey, user);
    if (!user.Get())
        return std::string();
    return ReadStringValue(user.Get(), "Programs");
}

std::string GetProgramFilesFolder() {
    TScopedKey key;
    OpenForReading(HKEY_LOCAL_MACHINE, CurrentVersionKey, key);
    if (!key.Get())
        return std::string();
    return ReadStringValue(key.Get(), "ProgramFilesDir");
}

HRESULT CreateShellLink(const std::string& target,
                        const std::string& linkPath,
                        const std::string& description,
                        const std::string& arguments,
                        const std::string& iconFile) {
    WCHAR widePath[LinkPathChars];
    TComPtr<IShellLinkA> link;
    // Each setter's outcome below goes unexamined; only creation, the interface query, conversion
    // and Save can fail the call.
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkA, link.Receive());
    if (FAILED(result))
        return result;
    TComPtr<IPersistFile> file;
    result = link->QueryInterface(IID_IPersistFile, file.Receive());
    if (FAILED(result))
        return result;
    link->SetPath(target.c_str());
    link->SetDescription(description.c_str());
    if (!arguments.empty())
        link->SetArguments(arguments.c_str());
    if (!iconFile.empty())
        link->SetIconLocation(iconFile.c_str(), 0);
    // A path that does not fit would be saved under a cut-off name: write no link instead.
    if (MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath, LinkPathChars) == 0)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    // TRUE makes the saved file the link's current file.
    return file->Save(widePath, TRUE);
}

bool ReadShellLinkCommand(const std::string& linkPath, std::string& target, std::string& arguments) {
    WCHAR widePath[LinkPathChars];
    // Conversion fails when the path needs more than 260 wide characters, zero included, and then
    // no link is read.
    if (MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath, LinkPathChars) == 0)
        return false;
    TComPtr<IShellLinkA> link;
    TComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                link.Receive())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, file.Receive())) ||
        FAILED(file->Load(widePath, STGM_READ)))
        return false;
    char text[INFOTIPSIZE + 1] = {};
    // SLGP_RAWPATH leaves environment strings in the target unexpanded, and the target is limited
    // to MAX_PATH characters.
    if (FAILED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH)))
        return false;
    target = text;
    // Clears the buffer before reuse, so a failed read cannot leave the path in place of the
    // arguments.
    text[0] = '\0';
    if (FAILED(link->GetArguments(text, INFOTIPSIZE)))
        return false;
    arguments = text;
    return true;
}
