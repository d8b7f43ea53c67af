#include "RegisteredResources.h"

#include <map>
#include <utility>

#include "PlatformFile.h"

namespace Platform {

namespace {

using TKey = std::pair<std::string, std::string>;

// Filled only at run time (never by a static initializer), so a plain static object serves:
// a function-local one would bring the thread-safe initialisation guard and, with it, the
// C++ runtime's exception and thread support into setup.exe. std::map keeps addresses stable.
std::map<TKey, TRegisteredResource> RegisteredTable;

std::map<TKey, TRegisteredResource>& Table() {
    return RegisteredTable;
}

}  // namespace

void RegisterResource(const std::string& name,
                      const std::string& type,
                      const uint8_t* data,
                      int32_t size) {
    if (data)
        Table()[{name, type}] = TRegisteredResource{data, size};
    else
        Table().erase({name, type});
}

const TRegisteredResource* FindRegisteredResource(const std::string& name,
                                                  const std::string& type) {
    auto found = Table().find({name, type});
    return found == Table().end() ? nullptr : &found->second;
}

bool IsRegisteredResource(const void* id) {
    for (const auto& entry : Table()) {
        if (&entry.second == id)
            return true;
    }
    return false;
}

}  // namespace Platform
