/*
 * Finds SVG pictures by name in the icon folders and gives out bitmap and icon handles for them. A
 * handle is the address of a registry entry that holds the file's path, not the picture itself.
 * ImageHandle and IconHandle make the entry at the first request, and ImageFileOf and IconSizeOf
 * search the registry to get from a handle back to it. The registry's lock covers both directions,
 * and entries are not removed here, so a handle keeps its meaning.
 */
#include <platform/ImageResources.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <platform/Modules.h>

namespace qs::platform {

namespace {

struct ImageEntry {
  std::string file;
  int size = 0;  // an icon's side; 0 for a bitmap
};

struct ImageRegistry {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<ImageEntry>> byName;
  std::map<std::pair<std::string, int>, std::unique_ptr<ImageEntry>> icons;  // by name and size
};

ImageRegistry& Images() {
  static auto* registry = new ImageRegistry;  // handles stay valid until the process ends
  return *registry;
}

// Neither '/' nor '.' is accepted, so a name like "../x" is turned down before it becomes part of
// a path.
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

// The folders pictures are looked for in, in order; none when the library's place is unknown.
std::vector<std::string> ImageFolders() {
  const std::string library = BinaryPathOf(reinterpret_cast<const void*>(&ImageFile));
  if (library.empty()) return {};
  // A library at /opt/app/lib/libx.so gives /opt/app/lib/icons first and
  // /opt/app/lib/../share/quillshade/icons second.
  const std::string folder = library.substr(0, library.find_last_of('/'));
  return {folder + "/icons", folder + "/../share/quillshade/icons"};
}

}  // namespace

std::string ImageFile(const std::string& name) {
  if (!IsPlainName(name)) return {};
  // The first folder that has the file wins, so a picture beside the library hides one of the same
  // name in the shared folder.
  for (const std::string& folder : ImageFolders()) {
    const std::string candidate = folder + "/" + name + ".svg";
    if (IsFile(candidate)) return candidate;
  }
  return {};
}

std::vector<std::string> ImageNames() {
  std::set<std::string> names;
  for (const std::string& folder : ImageFolders()) {
    std::error_code ec;
    // With the error code passed in, a folder that is missing or cannot be read ends the loop
    // instead of throwing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::filesystem::path& path = it->path();
      if (path.extension() != ".svg") continue;
      const std::string name = path.stem().string();
      // ImageFile also checks that the entry is a regular file. The set keeps one copy of a name
      // found in both folders and returns the names sorted.
      if (IsPlainName(name) && !ImageFile(name).empty()) names.insert(name);
    }
  }
  return {names.begin(), names.end()};
}

HBITMAP ImageHandle(const std::string& name) {
  ImageRegistry& images = Images();
  std::lock_guard<std::mutex> hold(images.lock);
  auto found = images.byName.find(name);
  if (found == images.byName.end()) {
    std::string file = ImageFile(name);
    // A miss is not stored, so a picture added later is found by the next call. A hit is stored
    // and the disk is not asked again.
    if (file.empty()) return nullptr;
    found = images.byName.emplace(name, std::make_unique<ImageEntry>(ImageEntry{std::move(file)}))
                .first;
  }
  return reinterpret_cast<HBITMAP>(found->second.get());
}

HICON IconHandle(const std::string& name, int size) {
  if (size < 1 || size > kLargestIconSize) return nullptr;
  ImageRegistry& images = Images();
  std::lock_guard<std::mutex> hold(images.lock);
  // The size is part of the key: the same name at 16 and at 32 gives two handles, each with its
  // own size.
  const auto key = std::make_pair(name, size);
  auto found = images.icons.find(key);
  if (found == images.icons.end()) {
    std::string file = ImageFile(name);
    if (file.empty()) return nullptr;
    found =
        images.icons.emplace(key, std::make_unique<ImageEntry>(ImageEntry{std::move(file), size}))
            .first;
  }
  return reinterpret_cast<HICON>(found->second.get());
}

namespace {

// The entry behind a handle either kind of picture gave; null for any other pointer.
const ImageEntry* EntryOf(ImageRegistry& images, const void* handle) {
  if (handle == nullptr) return nullptr;
  // The handle is only compared, never followed, so a foreign pointer does no harm here. The
  // search walks both maps, so its cost grows with the number of entries.
  for (const auto& [name, entry] : images.byName)
    if (static_cast<const void*>(entry.get()) == handle) return entry.get();
  for (const auto& [key, entry] : images.icons)
    if (static_cast<const void*>(entry.get()) == handle) return entry.get();
  return nullptr;
}

}  // namespace

std::string ImageFileOf(const void* handle) {
  ImageRegistry& images = Images();
  std::lock_guard<std::mutex> hold(images.lock);
  const ImageEntry* entry = EntryOf(images, handle);
  return entry != nullptr ? entry->file : std::string();
}

int IconSizeOf(const void* handle) {
  ImageRegistry& images = Images();
  std::lock_guard<std::mutex> hold(images.lock);
  const ImageEntry* entry = EntryOf(images, handle);
  return entry != nullptr ? entry->size : 0;
}

}  // namespace qs::platform
