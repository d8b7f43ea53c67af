#pragma once
// The table behind Platform::RegisterResource, shared by both platform backends.

#include <cstdint>
#include <string>

namespace Platform {

struct TRegisteredResource {
    const uint8_t* Data;
    int32_t Size;
};

const TRegisteredResource* FindRegisteredResource(const std::string& name, const std::string& type);
bool IsRegisteredResource(const void* id);

}  // namespace Platform
