#include "ModuleInstance.h"

// No module name: the executable itself, not a DLL that might contain this code.
const HINSTANCE ModuleInstance = GetModuleHandleA(nullptr);
