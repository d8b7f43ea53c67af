#include "RegisteredResources.h"

#include <map>
#include <utility>

#include "PlatformFile.h"

namespace Platform {

namespace {

using TKey = std::pair<std::string, std::string>;

std::map<TKey, TRegisteredResource>& Table() {
    static std::map<TKey, TRegisteredResource> table;  // std::map keeps addresses stable
    return table;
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
