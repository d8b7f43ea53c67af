#include "RegisteredResources_posix.h"

#include "PlatformFile.h"

namespace Platform {

namespace {

struct TEntry {
    std::string Name;
    std::string Type;
    TRegisteredResource Resource;
    TEntry* Next;
};

// A short list, filled only at run time (tests register a handful of resources). A plain
// pointer is initialised as the program loads: no static initializer, no guard (which would
// bring the C++ runtime's exception and thread support into setup.exe), and none of a
// container's code. An entry keeps its address until it is removed.
TEntry* RegisteredTable = nullptr;

TEntry** FindEntry(const std::string& name, const std::string& type) {
    TEntry** link = &RegisteredTable;
    while (*link && ((*link)->Name != name || (*link)->Type != type))
        link = &(*link)->Next;
    return link;
}

}  // namespace

void RegisterResource(const std::string& name,
                      const std::string& type,
                      const uint8_t* data,
                      int32_t size) {
    TEntry** link = FindEntry(name, type);
    if (!data) {
        if (TEntry* entry = *link) {
            *link = entry->Next;
            delete entry;
        }
    } else if (*link) {
        (*link)->Resource = TRegisteredResource{data, size};
    } else {
        *link = new TEntry{name, type, TRegisteredResource{data, size}, nullptr};
    }
}

const TRegisteredResource* FindRegisteredResource(const std::string& name,
                                                  const std::string& type) {
    TEntry* entry = *FindEntry(name, type);
    return entry ? &entry->Resource : nullptr;
}

}  // namespace Platform
