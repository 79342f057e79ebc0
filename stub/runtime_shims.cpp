// The stub is built without exceptions, yet the standard library's containers
// still call its throwing helpers and its throwing operator new. Linking those
// would pull in the exception runtime, a symbol demangler and printf, more than
// the rest of the stub together. Here they end the program instead: they are
// reached only when memory runs out or a length is impossible, where no step of
// the run could go on anyway.
#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "stub/process_entry.h"

namespace {

[[noreturn]] void OutOfMemory() { EndRunThatCannotGoOn(); }

}  // namespace

namespace std {
void __throw_bad_alloc() { OutOfMemory(); }
void __throw_bad_array_new_length() { OutOfMemory(); }
void __throw_length_error(const char*) { OutOfMemory(); }
void __throw_logic_error(const char*) { OutOfMemory(); }
void __throw_out_of_range(const char*) { OutOfMemory(); }
void __throw_out_of_range_fmt(const char*, ...) { OutOfMemory(); }
void __throw_invalid_argument(const char*) { OutOfMemory(); }
// The tag of the non-throwing operator new (std::stable_sort's buffer asks for
// it). The library's own comes with its new-handler functions and their
// unwind tables, two sections of their own in the program.
const nothrow_t nothrow{};
}  // namespace std

void* operator new(std::size_t size) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) OutOfMemory();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
