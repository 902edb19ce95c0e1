// Compound files through the libgsf module (see platform/CompoundFile.h).
#include <platform/CompoundFile.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include <platform/Modules.h>

namespace qs::platform {
namespace {

// A null table means the load failed, and error then holds the text for the caller.
struct Loaded {
  const CompoundFileTable* table = nullptr;
  std::string error;
};

Loaded Load() {
  Loaded loaded;
  void* module = LoadModuleBeside(reinterpret_cast<const void*>(&LoadCompoundFileModule),
                                  QS_COMPOUND_MODULE_FILE, loaded.error);
  if (module == nullptr) return loaded;
  // The module stays loaded for the process's life (GLib's types cannot be unloaded).
  const auto entry =
      reinterpret_cast<QsCompoundModuleTableProc>(dlsym(module, QS_COMPOUND_MODULE_ENTRY));
  // A module without the entry symbol and an entry that returns null end alike, as a null table
  // that the next test refuses.
  const CompoundFileTable* table = entry != nullptr ? entry() : nullptr;
  // The size has to match before any function pointer is used: a module built with a longer or
  // shorter table would have its pointers read from the wrong places.
  if (table == nullptr || table->size != sizeof(CompoundFileTable)) {
    loaded.error = QS_COMPOUND_MODULE_FILE ": not a compound-file module of this build";
    return loaded;
  }
  loaded.table = table;
  return loaded;
}

}  // namespace

const CompoundFileTable* LoadCompoundFileModule(std::string& error) {
  // A failure is kept too: later calls do not try again but give the same error text.
  static const Loaded loaded = Load();  // once, thread-safe
  // The caller's string is written only on failure.
  if (loaded.table == nullptr) error = loaded.error;
  return loaded.table;
}

// The three codes of this module are tested first, because the system category only knows errno
// values.
std::string CompoundErrorText(int error) {
  if (error == kCompoundFileDamaged) return "The file is not a compound file or is damaged.";
  if (error == kCompoundModuleMissing) return "Compound files cannot be read on this system.";
  if (error == kCompoundNotRegularFile)
    return "The file is not a regular file (a pipe, a device or a socket).";
  return std::system_category().message(error);
}

CompoundStorage::CompoundStorage(const CompoundFileTable* table, QsCompoundNode* node,
                                 std::string name, std::int64_t fileSize)
    : table_(table), node_(node), name_(std::move(name)), fileSize_(fileSize) {}

// The object owns its node and closes it here. The table is still valid then, since the module is
// not unloaded.
CompoundStorage::~CompoundStorage() { table_->close(node_); }

// Returns 0 for a regular file that can be opened for reading, otherwise an errno value or one of
// the module's codes. Asking the open descriptor, not the path again, makes the answer describe
// the very file that was opened.
int CompoundStorage::Probe(const std::string& path) {
  // Opened without waiting: a pipe with no writer would hold the caller at its open.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  // The error is taken before close(), which may change errno.
  const int result = fstat(fd, &st) != 0    ? errno
                     : S_ISDIR(st.st_mode)  ? EISDIR
                     : !S_ISREG(st.st_mode) ? kCompoundNotRegularFile
                                            : 0;
  close(fd);
  return result;
}

std::unique_ptr<CompoundStorage> CompoundStorage::Open(const std::string& path, int& error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    error = errno;
    return nullptr;
  }
  // The type is tested before the module is loaded, so a directory or a pipe is refused without
  // reaching openFile.
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : kCompoundNotRegularFile;
    return nullptr;
  }
  std::string why;
  const CompoundFileTable* table = LoadCompoundFileModule(why);
  if (table == nullptr) {
    error = kCompoundModuleMissing;
    return nullptr;
  }
  std::int32_t code = 0;
  QsCompoundNode* root = table->openFile(path.c_str(), &code);
  if (root == nullptr) {
    // The module can fail without giving a code. A 0 passed on would read as success, so it
    // becomes the damaged code.
    error = code != 0 ? code : kCompoundFileDamaged;
    return nullptr;
  }
  // A negative child count marks a node that is not a storage, which a root must be. Nothing owns
  // the root yet, so it is closed by hand.
  if (table->childCount(root) < 0) {
    table->close(root);
    error = kCompoundFileDamaged;
    return nullptr;
  }
  // The root takes the path as its name, and the size from stat() becomes the upper bound for
  // stream sizes in ReadStream.
  return std::unique_ptr<CompoundStorage>(
      new CompoundStorage(table, root, path, static_cast<std::int64_t>(st.st_size)));
}

// Reads the names on the first call and keeps them, with an index from name to child number for
// Find. Position i in the list is child i, which List relies on; a child without a name therefore
// still takes a place, as an empty string.
const std::vector<std::string>& CompoundStorage::Names() const {
  if (named_) return names_;
  named_ = true;
  const std::int32_t count = table_->childCount(node_);
  for (std::int32_t i = 0; i < count; ++i) {
    const char* name = table_->childName(node_, i);
    names_.emplace_back(name != nullptr ? name : "");
    // With children A, B, A the index gives A as 0 and the third child is reached by number only.
    // A child whose name is null cannot be found by name.
    if (name != nullptr) indexes_.emplace(names_.back(), i);  // the first of a name
  }
  return names_;
}

// Lists every child in order, duplicates included. When a child fails to open, the entries before
// it stay in the list and the result is false.
bool CompoundStorage::List(std::vector<CompoundEntry>& entries, int& error) const {
  entries.clear();
  if (table_->childCount(node_) < 0) {
    error = kCompoundFileDamaged;
    return false;
  }
  const std::vector<std::string>& names = Names();
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(names.size()); ++i) {
    QsCompoundNode* child = table_->openChild(node_, i);
    if (child == nullptr) {
      error = kCompoundFileDamaged;
      return false;
    }
    // The kind is not stored with the name: each child is opened just to see whether it can have
    // children, and closed before the next.
    const bool storage = table_->childCount(child) >= 0;
    table_->close(child);
    entries.push_back({names[static_cast<size_t>(i)],
                       storage ? CompoundEntryKind::Storage : CompoundEntryKind::Stream});
  }
  return true;
}

std::int32_t CompoundStorage::Find(const std::string& name) const {
  // The index is empty until the names have been read.
  Names();
  const auto found = indexes_.find(name);
  return found != indexes_.end() ? found->second : -1;
}

std::unique_ptr<CompoundStorage> CompoundStorage::OpenStorage(const std::string& name,
                                                              int& error) const {
  const std::int32_t index = Find(name);
  if (index < 0) {
    error = ENOENT;
    return nullptr;
  }
  QsCompoundNode* child = table_->openChild(node_, index);
  if (child == nullptr || table_->childCount(child) < 0) {
    if (child != nullptr) table_->close(child);
    // ENOTDIR says the name exists but is a stream. Only the pointer is tested here, as the node
    // is already closed.
    error = child != nullptr ? ENOTDIR : kCompoundFileDamaged;
    return nullptr;
  }
  // The file size is handed down, so the bound on streams holds at any depth.
  return std::unique_ptr<CompoundStorage>(new CompoundStorage(table_, child, name, fileSize_));
}

bool CompoundStorage::ReadStream(const std::string& name, std::string& bytes, int& error,
                                 std::int64_t limit) const {
  // The result is empty on every failure; a negative limit means no limit.
  bytes.clear();
  const std::int32_t index = Find(name);
  if (index < 0) {
    error = ENOENT;
    return false;
  }
  QsCompoundNode* child = table_->openChild(node_, index);
  if (child == nullptr) {
    error = kCompoundFileDamaged;
    return false;
  }
  bool ok = false;
  if (table_->childCount(child) >= 0) {
    error = EISDIR;
  } else {
    const std::int64_t size = table_->streamSize(child);
    // A stream cannot be longer than its file, so a false size is caught before memory is asked
    // for: in a 4096-byte file a stream claiming 1000000 bytes is reported as damaged.
    if (size < 0 || size > fileSize_) {
      error = kCompoundFileDamaged;
    } else if (limit >= 0 && size > limit) {
      error = EFBIG;
    } else {
      try {
        bytes.resize(static_cast<size_t>(size));
        // An empty stream succeeds without a read.
        ok = size == 0 || table_->readStream(child, bytes.data(), size) != 0;
        if (!ok) error = kCompoundFileDamaged;
      } catch (const std::bad_alloc&) {
        error = ENOMEM;
      }
    }
  }
  // The allocation failure is caught above, so the child is closed on that path as well.
  table_->close(child);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace qs::platform
