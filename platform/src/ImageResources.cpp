#include <platform/ImageResources.h>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>

#include <platform/Modules.h>

namespace qs::platform {

namespace {

struct ImageEntry {
  std::string file;
};

struct ImageRegistry {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<ImageEntry>> byName;
};

ImageRegistry& Images() {
  static auto* registry = new ImageRegistry;  // handles stay valid until the process ends
  return *registry;
}

bool IsPlainName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_'))
      return false;
  return true;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ImageFile(const std::string& name) {
  if (!IsPlainName(name)) return {};
  const std::string library = BinaryPathOf(reinterpret_cast<const void*>(&ImageFile));
  if (library.empty()) return {};
  const std::string folder = library.substr(0, library.find_last_of('/'));
  for (const std::string& candidate :
       {folder + "/icons/" + name + ".svg", folder + "/../share/quillshade/icons/" + name + ".svg"})
    if (IsFile(candidate)) return candidate;
  return {};
}

HBITMAP ImageHandle(const std::string& name) {
  ImageRegistry& images = Images();
  std::lock_guard<std::mutex> hold(images.lock);
  auto found = images.byName.find(name);
  if (found == images.byName.end()) {
    std::string file = ImageFile(name);
    if (file.empty()) return nullptr;
    found = images.byName.emplace(name, std::make_unique<ImageEntry>(ImageEntry{std::move(file)}))
                .first;
  }
  return reinterpret_cast<HBITMAP>(found->second.get());
}

std::string ImageFileOf(const void* handle) {
  if (handle == nullptr) return {};
  ImageRegistry& images = Images();
  std::lock_guard<std::mutex> hold(images.lock);
  for (const auto& [name, entry] : images.byName)
    if (static_cast<const void*>(entry.get()) == handle) return entry->file;
  return {};
}

}  // namespace qs::platform
