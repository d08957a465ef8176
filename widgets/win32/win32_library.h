// Functions of system libraries looked up at run time: those that only newer
// systems have, and those of libraries loaded only when first needed.
#pragma once

// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

namespace widgets {

// `name` in `module`, as a function of type F; nullptr where either is missing.
template <class F>
F LibraryFunction(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  // Through a plain function pointer: FARPROC converts to any other.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The same from the library of this name, loaded if the program has not
// loaded it yet.
template <class F>
F LibraryFunction(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (module == nullptr) module = LoadLibraryW(library);
  return LibraryFunction<F>(module, name);
}

}  // namespace widgets
