#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include "platform/Files.h"

namespace pictaro::platform {

bool DynamicLibrary::Load(const std::string& folder, const std::string& name) {
  Unload();
  // RTLD_LOCAL: the library's names never stand in for the program's own.
  constexpr int flags = RTLD_NOW | RTLD_LOCAL;
  if (!folder.empty()) FHandle = dlopen(JoinPath(folder, name).c_str(), flags);
  // A name without a separator is looked up along the system's library path only.
  if (!FHandle && name.find(PathDelim) == std::string::npos) FHandle = dlopen(name.c_str(), flags);
  return FHandle != nullptr;
}

void DynamicLibrary::Unload() {
  if (FHandle) dlclose(FHandle);
  FHandle = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
  return FHandle ? dlsym(FHandle, name) : nullptr;
}

}  // namespace pictaro::platform
