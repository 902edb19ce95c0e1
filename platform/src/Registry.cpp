/*
 * Provides the Windows registry calls on top of two text files, one for the current user and one,
 * read-only, for the machine. Opening, querying, setting and deleting each take one process-wide
 * lock, resolve the handle to a root and a path, and load that root's whole file into a map. A
 * change is made in that map and the file is then replaced as a whole, so nothing is cached
 * between calls. Handles hold only a path and access rights, and a set of live ones tells valid
 * handles from closed or foreign ones.
 */
#include <platform/Registry.h>
#include <platform/UserFolders.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

// A handle names its key by path and never points into a store, because each store lives only for
// the length of one call.
struct HKEY__ {
  int root;          // 0: the current user, 1: the machine
  std::string path;  // as first named, "\"-separated, no leading or trailing "\"
  REGSAM access;
};

namespace {

constexpr const char* kHeader = "qsplatform registry 1";

struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> bytes;
};

// The maps are keyed by lower-cased text, which makes lookups ignore case, while path and
// Value::name keep the spelling to write back.
struct Key {
  std::string path;
  std::map<std::string, Value> values;  // by lower-cased name
};

using Store = std::map<std::string, Key>;  // by lower-cased path

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters pass through
// intact. Names that differ in the case of other letters are therefore different names.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string StoreFile(int root) {
  if (root == 0) {
    const std::string folder = qs::platform::UserConfigFolder();
    // An empty result means that the user has no configuration folder; Load and Save both turn it
    // into an error.
    return folder.empty() ? std::string() : folder + "/qsplatform/registry.txt";
  }
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string first =
      dirs != nullptr ? std::string(dirs).substr(0, std::string(dirs).find(':')) : std::string();
  // Only the first entry of the list counts: "/opt/conf:/etc/xdg" gives /opt/conf. A relative or
  // missing one falls back to the standard folder.
  if (first.empty() || first[0] != '/') first = "/etc/xdg";
  return first + "/qsplatform/registry.txt";
}

// Joins a key path: "\"-separated names; empty names (doubled or outer separators) are
// dropped.
std::optional<std::string> JoinPath(const std::string& base, const char* sub) {
  // With base "Software" and sub "\Tools\\App\" the result is "Software\Tools\App". A null or
  // empty sub gives the base itself.
  std::string path = base;
  const std::string rest = sub != nullptr ? sub : "";
  size_t start = 0;
  for (;;) {
    const size_t end = rest.find('\\', start);
    const std::string name = rest.substr(start, end == std::string::npos ? end : end - start);
    if (!name.empty()) path += (path.empty() ? "" : "\\") + name;
    if (end == std::string::npos) return path;
    start = end + 1;
  }
}

// Adding "A\B\C" makes sure that "A", "A\B" and "A\B\C" all exist. The path must not be empty, or
// a key without a name would be stored.
void AddWithParents(Store& store, const std::string& path) {
  size_t at = 0;
  for (;;) {
    const size_t end = path.find('\\', at);
    const std::string prefix = path.substr(0, end);
    Key& key = store[Lower(prefix)];
    // A key that is already there keeps its first spelling and its values; only a fresh entry has
    // an empty path.
    if (key.path.empty()) key.path = prefix;
    if (end == std::string::npos) return;
    at = end + 1;
  }
}

// ---- The text form ----

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Escapes the two characters that Unquote treats specially, so C:\a is written as "C:\\a".
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Tells whether the bytes can stand as quoted text on one line: a single zero at the very end and
// no control characters before it. A line break inside would split the entry when it is read back.
bool IsPrintableText(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bytes.back() != 0) return false;
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] < 0x20 || bytes[i] == 0x7F) return false;
  return true;
}

// The maps are ordered, so equal stores give equal text, and a parent key comes before its
// subkeys.
std::string Format(const Store& store) {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& [lower, key] : store) {
    out += "\n[" + key.path + "]\n";
    for (const auto& [lowerName, value] : key.values) {
      out += Quote(value.name) + "=";
      // Large enough for the longest forms, "dword:" with eight digits and "hex(" with eight
      // digits and "):", which take 14 characters and the terminator.
      char buffer[16];
      if (value.type == REG_DWORD && value.bytes.size() == 4) {
        // The bytes are little-endian: 10 00 00 00 is written as dword:00000010. The top byte is
        // widened before the shift so that it cannot run into an int's sign bit.
        const std::uint32_t v = value.bytes[0] | (value.bytes[1] << 8) | (value.bytes[2] << 16) |
                                (static_cast<std::uint32_t>(value.bytes[3]) << 24);
        std::snprintf(buffer, sizeof buffer, "dword:%08x", v);
        out += buffer;
      } else if (value.type == REG_SZ && IsPrintableText(value.bytes)) {
        // The final zero is left out here and put back by ParseValue.
        out += Quote(std::string(value.bytes.begin(), value.bytes.end() - 1));
      } else {
        if (value.type == REG_BINARY) {
          out += "hex:";
        } else {
          // Types without a form of their own keep their number, and so do a REG_DWORD that is not
          // four bytes long and a REG_SZ that is not plain text. Such values come back byte for
          // byte.
          std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.type));
          out += buffer;
        }
        for (size_t i = 0; i < value.bytes.size(); ++i) {
          std::snprintf(buffer, sizeof buffer, i == 0 ? "%02x" : ",%02x", value.bytes[i]);
          out += buffer;
        }
      }
      out += "\n";
    }
  }
  return out;
}

// A quoted text at `pos` (moved past it); nothing when malformed.
std::optional<std::string> Unquote(const std::string& line, size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < line.size(); ++pos) {
    if (line[pos] == '"') {
      // Leaves pos just behind the closing quote, where the callers check what follows.
      ++pos;
      return out;
    }
    if (line[pos] == '\\') {
      // Only the two escapes that Quote writes are accepted; a backslash before anything else, or
      // at the end of the line, is malformed.
      if (++pos >= line.size() || (line[pos] != '\\' && line[pos] != '"')) return std::nullopt;
    }
    out += line[pos];
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> HexBytes(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  // No digits at all is a valid value of zero bytes, as Format writes it.
  if (text.empty()) return bytes;
  size_t pos = 0;
  for (;;) {
    // Both digits are checked first because stoul would throw on other text. This also refuses a
    // trailing comma: after "0a," no pair is left.
    if (pos + 2 > text.size() || !std::isxdigit(static_cast<unsigned char>(text[pos])) ||
        !std::isxdigit(static_cast<unsigned char>(text[pos + 1])))
      return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(pos, 2), nullptr, 16)));
    pos += 2;
    if (pos == text.size()) return bytes;
    if (text[pos] != ',') return std::nullopt;
    ++pos;
  }
}

// On false the value may be partly filled, so the caller has to discard it.
bool ParseValue(const std::string& line, Value& value) {
  size_t pos = 0;
  const auto name = Unquote(line, pos);
  if (!name || pos >= line.size() || line[pos] != '=') return false;
  value.name = *name;
  const std::string rest = line.substr(pos + 1);
  if (rest.rfind("dword:", 0) == 0) {
    const std::string digits = rest.substr(6);
    // Exactly eight hex digits, so that the number fits 32 bits and stoul cannot throw.
    if (digits.size() != 8 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return false;
    const std::uint32_t v = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
    value.type = REG_DWORD;
    value.bytes = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return true;
  }
  if (!rest.empty() && rest[0] == '"') {
    size_t at = 0;
    const auto text = Unquote(rest, at);
    // Text after the closing quote makes the line malformed rather than being dropped.
    if (!text || at != rest.size()) return false;
    value.type = REG_SZ;
    value.bytes.assign(text->begin(), text->end());
    value.bytes.push_back(0);
    return true;
  }
  std::string hex;
  if (rest.rfind("hex:", 0) == 0) {
    value.type = REG_BINARY;
    hex = rest.substr(4);
  } else if (rest.rfind("hex(", 0) == 0) {
    const size_t close = rest.find("):");
    // The second test catches "hex():", which has no type number between the brackets.
    if (close == std::string::npos || close == 4) return false;
    const std::string type = rest.substr(4, close - 4);
    if (type.size() > 8 || type.find_first_not_of("0123456789abcdef") != std::string::npos)
      return false;
    value.type = static_cast<DWORD>(std::stoul(type, nullptr, 16));
    hex = rest.substr(close + 2);
  } else {
    return false;
  }
  const auto bytes = HexBytes(hex);
  if (!bytes) return false;
  value.bytes = *bytes;
  return true;
}

// Reads a store; an absent file is an empty store, a malformed one is refused.
LSTATUS Load(int root, Store& store) {
  store.clear();
  const std::string file = StoreFile(root);
  if (file.empty()) return ERROR_FILE_NOT_FOUND;
  std::ifstream in(file, std::ios::binary);
  // Only a file that does not exist counts as empty. If one that exists but cannot be opened were
  // taken as empty, the next Save would replace its contents.
  if (!in) return errno == ENOENT ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  std::string line;
  // A file without the exact header is refused, even an empty one, so a foreign or damaged file is
  // never overwritten by a later change.
  if (!std::getline(in, line) || line != kHeader) return ERROR_BADDB;
  Key* current = nullptr;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']') return ERROR_BADDB;
      const auto path = JoinPath("", line.substr(1, line.size() - 2).c_str());
      // A section such as "[]" or "[\]" names no key and is refused.
      if (!path || path->empty()) return ERROR_BADDB;
      AddWithParents(store, *path);
      // The pointer stays good while more keys are added, since a std::map does not move its
      // entries.
      current = &store[Lower(*path)];
      continue;
    }
    Value value;
    if (current == nullptr || !ParseValue(line, value)) return ERROR_BADDB;
    // Of two entries whose names differ only in case, the later one wins.
    current->values[Lower(value.name)] = value;
  }
  return in.bad() ? ERROR_BADDB : ERROR_SUCCESS;
}

bool MakeFolders(const std::string& file) {
  // Starts behind the leading slash and creates each folder above the file, but not the file's own
  // name. Folders that exist are left as they are; new ones are open to their owner only.
  for (size_t at = 1; (at = file.find('/', at)) != std::string::npos; ++at) {
    const std::string folder = file.substr(0, at);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Writes the store whole beside its file and renames it over the file.
LSTATUS Save(int root, const Store& store) {
  // The machine's store is never written, which also makes creating a missing key there fail.
  if (root != 0) return ERROR_ACCESS_DENIED;
  const std::string file = StoreFile(root);
  if (file.empty() || !MakeFolders(file)) return ERROR_WRITE_FAULT;
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  // In the same folder as the file, so that the rename stays within one file system and replaces
  // the old file in one step.
  const std::string temp = file + ".~" + std::to_string(generator() % 1000000000);
  // With O_EXCL a name that is already taken makes the save fail instead of overwriting another
  // writer's file.
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return ERROR_WRITE_FAULT;
  const std::string text = Format(store);
  bool ok = true;
  // A write may take only part of the text, so the loop goes on from where it stopped and repeats
  // a write that a signal interrupted.
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    ok = put > 0;
    if (ok) done += static_cast<size_t>(put);
  }
  // Flushed before the rename, so that after a crash the file's name does not lead to text that
  // never reached the disk.
  ok = ok && fsync(fd) == 0;
  // The close comes first in the condition because it must happen even when an earlier step
  // failed.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), file.c_str()) == 0;
  // On failure the old file is still in place, and only the temporary one is removed.
  if (!ok) unlink(temp.c_str());
  return ok ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

struct Handles {
  std::mutex lock;  // held around every call: loads, changes and saves are whole
  std::set<HKEY> live;
};

Handles& State() {
  // Never destroyed, so registry calls made while the process's static objects are torn down still
  // find the lock and the set.
  static Handles* handles = new Handles();
  return *handles;
}

// The root and path of a handle; false for an unknown one.
bool Resolve(Handles& state, HKEY key, int& root, std::string& path, REGSAM& access) {
  // The two predefined roots are not in the live set and are not dereferenced; their path is empty
  // and they carry full access.
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
    root = key == HKEY_CURRENT_USER ? 0 : 1;
    path.clear();
    access = KEY_ALL_ACCESS;
    return true;
  }
  // Looked up by address before anything is read through it, so a closed handle is refused without
  // touching freed memory. The caller must hold the lock.
  if (state.live.count(key) == 0) return false;
  root = key->root;
  path = key->path;
  access = key->access;
  return true;
}

LSTATUS OpenOrCreate(HKEY parent, const char* subKey, REGSAM access, HKEY* result, bool create,
                     DWORD* disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Handles& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  int root = 0;
  std::string base;
  REGSAM parentAccess = 0;
  if (!Resolve(state, parent, root, base, parentAccess)) return ERROR_INVALID_HANDLE;
  const auto path = JoinPath(base, subKey);
  if (!path) return ERROR_INVALID_PARAMETER;
  Store store;
  if (const LSTATUS loaded = Load(root, store); loaded != ERROR_SUCCESS) return loaded;
  bool created = false;
  // An empty path is the root itself, which exists without an entry in the store.
  if (!path->empty() && store.count(Lower(*path)) == 0) {
    if (!create) return ERROR_FILE_NOT_FOUND;
    AddWithParents(store, *path);
    // Saved before the handle is made, so a failed save leaves no handle to a key that is not in
    // the file.
    if (const LSTATUS saved = Save(root, store); saved != ERROR_SUCCESS) return saved;
    created = true;
  }
  // 1 tells the caller that the key was created, 2 that it was there already.
  if (disposition != nullptr) *disposition = created ? 1 : 2;
  // Takes the path as the store spells it, which may differ in case from what the caller passed.
  auto* key = new HKEY__{root, path->empty() ? std::string() : store[Lower(*path)].path, access};
  state.live.insert(key);
  *result = key;
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY parent, const char* subKey, DWORD, REGSAM access, HKEY* result) {
  return OpenOrCreate(parent, subKey, access, result, false, nullptr);
}

LSTATUS RegCreateKeyExA(HKEY parent, const char* subKey, DWORD, char*, DWORD, REGSAM access,
                        const void*, HKEY* result, DWORD* disposition) {
  return OpenOrCreate(parent, subKey, access, result, true, disposition);
}

LSTATUS RegCloseKey(HKEY key) {
  // The predefined roots are not allocated, so closing them succeeds and does nothing.
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  Handles& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  // Only a handle found in the set is deleted, so closing one twice in a row gives an error and
  // not a double delete.
  if (state.live.erase(key) == 0) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, std::uint8_t* data,
                         DWORD* size) {
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  Handles& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  int root = 0;
  std::string path;
  REGSAM access = 0;
  if (!Resolve(state, key, root, path, access)) return ERROR_INVALID_HANDLE;
  // The rights are those asked for when the handle was opened.
  if ((access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  Store store;
  if (const LSTATUS loaded = Load(root, store); loaded != ERROR_SUCCESS) return loaded;
  const auto k = store.find(Lower(path));
  if (k == store.end()) return ERROR_FILE_NOT_FOUND;  // removed since it was opened
  // A null name stands for the empty name, the key's default value.
  const auto v = k->second.values.find(Lower(name != nullptr ? name : ""));
  if (v == k->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& value = v->second;
  if (type != nullptr) *type = value.type;
  const DWORD needed = static_cast<DWORD>(value.bytes.size());
  // Without a buffer the call only reports type and size, so that the caller can allocate and ask
  // again.
  if (data == nullptr) {
    if (size != nullptr) *size = needed;
    return ERROR_SUCCESS;
  }
  // Read before the size is overwritten with the length needed. A value of 6 bytes with room for 4
  // gives ERROR_MORE_DATA and a size of 6, and the buffer is left untouched.
  const DWORD room = *size;
  *size = needed;
  if (room < needed) return ERROR_MORE_DATA;
  std::copy(value.bytes.begin(), value.bytes.end(), data);
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const std::uint8_t* data,
                       DWORD size) {
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  Handles& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  int root = 0;
  std::string path;
  REGSAM access = 0;
  if (!Resolve(state, key, root, path, access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_SET_VALUE) == 0 || root != 0) return ERROR_ACCESS_DENIED;
  Store store;
  if (const LSTATUS loaded = Load(root, store); loaded != ERROR_SUCCESS) return loaded;
  // A key removed since it was opened is not brought back by writing a value to it.
  if (!path.empty() && store.count(Lower(path)) == 0) return ERROR_FILE_NOT_FOUND;
  if (path.empty()) return ERROR_ACCESS_DENIED;  // values live in keys below the root
  Value value;
  value.name = name != nullptr ? name : "";
  value.type = type;
  if (size != 0) value.bytes.assign(data, data + size);
  // Replaces the old value whole, with its type and the spelling of its name.
  store[Lower(path)].values[Lower(value.name)] = value;
  return Save(root, store);
}

LSTATUS RegDeleteValueA(HKEY key, const char* name) {
  Handles& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  int root = 0;
  std::string path;
  REGSAM access = 0;
  if (!Resolve(state, key, root, path, access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_SET_VALUE) == 0 || root != 0) return ERROR_ACCESS_DENIED;
  Store store;
  if (const LSTATUS loaded = Load(root, store); loaded != ERROR_SUCCESS) return loaded;
  const auto k = store.find(Lower(path));
  // A missing key and a missing value give the same error, and the file is not rewritten. A key
  // whose last value goes stays in the store.
  if (k == store.end() || k->second.values.erase(Lower(name != nullptr ? name : "")) == 0)
    return ERROR_FILE_NOT_FOUND;
  return Save(root, store);
}
