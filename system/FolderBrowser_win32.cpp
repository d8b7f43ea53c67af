/*
 * Shows the shell's folder picker and turns the chosen item into a file-system path. The task
 * allocator is obtained first because the optional Programs root and the item the dialog returns
 * are both shell ID lists freed through it; without it, nothing is shown.
 */
#include "FolderBrowser_win32.h"

#include <objidl.h>
#include <shlobj.h>

#include "ZeroEndedText.h"

namespace {

class TTaskAllocator {  // the shell's ID lists are freed through this allocator
public:
    TTaskAllocator() {
        if (FAILED(CoGetMalloc(MEMCTX_TASK, &FMalloc)))
            FMalloc = nullptr;
    }
    ~TTaskAllocator() {
        if (FMalloc)
            FMalloc->Release();
    }
    TTaskAllocator(const TTaskAllocator&) = delete;
    TTaskAllocator& operator=(const TTaskAllocator&) = delete;
    bool IsReady() const { return FMalloc != nullptr; }
    // Null lists are skipped, so a root left unset when programsRoot is false can be passed here.
    void Free(LPITEMIDLIST list) {
        if (list)
            FMalloc->Free(list);
    }

private:
    IMalloc* FMalloc = nullptr;
};

}  // namespace

bool BrowseForFolder(HWND owner,
                     const std::string& title,
                     std::string& path,
                     bool programsRoot,
                     UINT flags) {
    TTaskAllocator allocator;
    if (!allocator.IsReady())
        return false;
    LPITEMIDLIST root = nullptr;
    if (programsRoot && FAILED(SHGetSpecialFolderLocation(owner, CSIDL_PROGRAMS, &root)))
        return false;

    char buffer[MAX_PATH] = {};
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pidlRoot = root;
    info.pszDisplayName = buffer;
    info.lpszTitle = title.c_str();
    info.ulFlags = flags;
    bool chosen = false;
    // A null item means the dialog was cancelled; an item without a file-system path leaves chosen
    // false and path untouched.
    if (LPITEMIDLIST item = SHBrowseForFolderA(&info)) {
        if (SHGetPathFromIDListA(item, buffer)) {
            path = TextUpToZero(buffer, sizeof(buffer));
            chosen = true;
        }
        allocator.Free(item);
    }
    allocator.Free(root);
    return chosen;
}
