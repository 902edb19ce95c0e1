// Shared modules loaded on first use (see platform/Modules.h).
#include <platform/Modules.h>

#include <platform/LeakCheck.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace qs::platform {

std::string BinaryPathOf(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr)
    return {};
  if (map->l_name != nullptr && map->l_name[0] == '/') return map->l_name;
  if (map->l_name == nullptr || map->l_name[0] == '\0') {
    // The executable, whose link-map name is empty: its path from the kernel (argv[0] may
    // be relative or anything its caller chose).
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n > 0 && static_cast<size_t>(n) < buffer.size() && buffer[0] == '/')
      return std::string(buffer.data(), static_cast<size_t>(n));
  }
  return {};  // a library loaded by a relative name: not trusted
}

void* LoadModuleBeside(const void* loaderAddress, const char* fileName, std::string& error) {
  const std::string loader = BinaryPathOf(loaderAddress);
  if (loader.empty()) {
    error = std::string(fileName) + ": the folder of the binary that loads it is unknown";
    return nullptr;
  }
  const std::string folder = loader.substr(0, loader.find_last_of('/'));
  const std::string candidates[] = {folder + "/" + fileName, folder + "/../lib/" + fileName};
  const std::string* chosen = &candidates[0];
  for (const std::string& path : candidates) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      chosen = &path;
      break;
    }
  }
  dlerror();
  // What the module's libraries set up as they load (GLib's tables among them) they keep for
  // the process's life.
  const LeakCheckPause pause;
  void* handle = dlopen(chosen->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    error = why != nullptr ? why : *chosen + ": cannot be loaded";
  }
  return handle;
}

}  // namespace qs::platform
