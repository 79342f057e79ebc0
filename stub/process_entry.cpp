// The process entry point of both programs (ProcessEntry): their own instead
// of the C runtime's start-up, which brought more code than it did work for
// them. (Starting the installed program at the end of a run is another
// thing: driver/program_start.)
//
// What that start-up did, and where it went:
// - DLL loading is restricted to the system folder before anything else runs,
//   then the system functions are looked up (below): no system DLL but
//   kernel32 and the C runtime is loaded before the first statement. kernel32's
//   functions come from the table too, but for the few that these two steps
//   call (RQ_USUAL_IMPORTS in CMakeLists.txt beside this file): nothing else
//   may be called before the table is filled.
// - Static constructors run from the linker's list; exit handlers (the
//   destructors of function-local statics register theirs) run at the end,
//   the last registered first.
// - The C runtime DLL sets its heap up itself when it loads; neither program
//   reads argv or the environment through it, and the uninstaller takes its
//   command line from GetCommandLineW.
// - Pseudo-relocations (data imported without a dllimport declaration) are
//   refused at link time (--disable-auto-import), and so are the .CRT
//   section's initialisers and TLS callbacks and native thread-local data
//   (process_entry.ld); the compiler's thread_local needs none of them.
// - The program's result is the exit code.
#include <windows.h>

#include <cstdint>

#include "platform/win32/dll_search.h"
#include "stub/process_entry.h"

extern "C" {
extern IMAGE_DOS_HEADER __ImageBase;
// The table that system_functions.sh writes (its head says how a slot is laid
// out), its slots in order between these two.
extern std::uint64_t __rq_system_functions_start[];
extern std::uint64_t __rq_system_functions_end[];
// The linker's list of static constructors: a -1, the constructors, a null.
// They run from the last to the first, as the C runtime ran them.
using Constructor = void (*)();
extern Constructor __CTOR_LIST__[];
[[noreturn]] void ProcessEntry();
int atexit(void (*handler)());
}

namespace {

// A system function that this Windows lacks: the run cannot go on.
[[noreturn]] void MissingSystemFunction() { EndRunThatCannotGoOn(); }

HMODULE LoadSystemDll(const wchar_t* name) {
  HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // A Windows without that flag: LoadDllsFromTheSystemFolderOnly took the
  // current folder out of the search as far as it could.
  return module != nullptr ? module : LoadLibraryW(name);
}

// Fills every slot with its function's address, loading each DLL once: the
// slots of one DLL follow one another. A zero word is no slot (padding
// between the table's pieces, should the packing ever leave some): taken as
// one, it would name the image's first bytes as a DLL, and the fallback would
// look that name up along the path.
void ResolveSystemFunctions() {
  const char* image = reinterpret_cast<const char*>(&__ImageBase);
  std::uint32_t dll_loaded = 0;
  HMODULE module = nullptr;
  for (std::uint64_t* slot = __rq_system_functions_start; slot != __rq_system_functions_end; ++slot) {
    if (*slot == 0) continue;
    const auto name = static_cast<std::uint32_t>(*slot);
    const auto dll = static_cast<std::uint32_t>(*slot >> 32);
    if (dll != dll_loaded) {
      module = LoadSystemDll(reinterpret_cast<const wchar_t*>(image + dll));
      dll_loaded = dll;
    }
    FARPROC function = module != nullptr ? GetProcAddress(module, image + name) : nullptr;
    *slot = reinterpret_cast<std::uintptr_t>(function != nullptr ? reinterpret_cast<void*>(function)
                                                                  : reinterpret_cast<void*>(&MissingSystemFunction));
  }
}

// Room for as many exit handlers as the C++ standard promises at least.
constexpr int kMaxExitHandlers = 32;
void (*exit_handlers[kMaxExitHandlers])();
int exit_handler_count = 0;

void RunStaticConstructors() {
  Constructor* last = __CTOR_LIST__ + 1;
  while (*last != nullptr) ++last;
  while (--last != __CTOR_LIST__) (*last)();
}

}  // namespace

void EndRunThatCannotGoOn() { ExitProcess(kExitCodeOfARunThatCannotGoOn); }

int atexit(void (*handler)()) {
  if (exit_handler_count == kMaxExitHandlers) return -1;
  exit_handlers[exit_handler_count++] = handler;
  return 0;
}

void ProcessEntry() {
  rq::LoadDllsFromTheSystemFolderOnly();
  ResolveSystemFunctions();
  RunStaticConstructors();
  const int code = RunProgram();
  while (exit_handler_count > 0) exit_handlers[--exit_handler_count]();
  ExitProcess(static_cast<UINT>(code));
}
