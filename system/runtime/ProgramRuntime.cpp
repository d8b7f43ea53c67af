// What the three programs (setup.exe, the screen saver, LTRemove.exe) take from the C++ runtime in
// place of the library's own: allocation and the library's error exits. None of them throws or
// catches anything. The library's versions report a failure by throwing, and a static link of
// them brings the whole exception machinery along (the unwinder, exception classes and their
// strings, the verbose terminate handler with its name demangler and printf): most of a
// program's size for code that never runs (the screen saver was 276,992 bytes with it, 37,376
// without; LTRemove.exe 305,152 and 57,856). Here a failure ends the process at once, as an
// exception that nothing catches would.
//
// Each library error exit the programs' code can reach is defined here; were one missing, the
// linker would bring in the library's file of them as well and report the names twice, so a
// change that reaches a new one shows at once.

#include <bits/functexcept.h>  // the library's declarations of its error exits

#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void EndProgram() {
    std::abort();
}

void* Allocate(std::size_t size) {
    return std::malloc(size != 0 ? size : 1);  // a distinct pointer even for no bytes
}

void* AllocateOrEnd(std::size_t size) {
    void* block = Allocate(size);
    if (!block)
        EndProgram();
    return block;
}

}  // namespace

void* operator new(std::size_t size) {
    return AllocateOrEnd(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrEnd(size);
}
// The forms that report a failure by a null pointer, which the decoder's buffers use, and the
// tag that selects them (the library's file of it holds the new-handler functions besides).
const std::nothrow_t std::nothrow{};
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

// The library's error exits (bits/functexcept.h): a string or container asked to grow past
// its limit, an index out of range, an allocation that failed.
namespace std {
void __throw_bad_alloc() {
    EndProgram();
}
void __throw_bad_array_new_length() {
    EndProgram();
}
void __throw_length_error(const char*) {
    EndProgram();
}
void __throw_logic_error(const char*) {
    EndProgram();
}
void __throw_out_of_range(const char*) {
    EndProgram();
}
void __throw_out_of_range_fmt(const char*, ...) {
    EndProgram();
}
void __throw_invalid_argument(const char*) {
    EndProgram();
}
}  // namespace std
