#pragma once
// The table behind Platform::RegisterResource: on Linux, a program's resources are the ones it
// registers at run time (the tests' archives and documents). Windows programs carry real ones.

#include <cstdint>
#include <string>

namespace Platform {

struct TRegisteredResource {
    const uint8_t* Data;
    int32_t Size;
};

const TRegisteredResource* FindRegisteredResource(const std::string& name, const std::string& type);

}  // namespace Platform
