#pragma once
// Compound files (structured storage: storages holding streams and further storages), read
// only. The reading is done by libgsf, which pulls in GLib and libxml2, so it lives in a
// module of its own, libqscompound.so, beside libqsplatform (or in its "../lib"), loaded the
// first time a compound file is opened: a process that never reads one never maps libgsf.
// The module hands out one table of plain functions; nothing it does throws.
//
// Errors are errno values; kCompoundFileDamaged stands for a file that is not a compound
// file or whose structure is broken, kCompoundModuleMissing for a module that cannot be
// loaded, kCompoundNotRegularFile for a pipe, a device or a socket (never opened to wait on
// it). CompoundErrorText gives the text of each kind.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <platform/Export.h>

// A storage or stream opened by the module.
struct QsCompoundNode;

namespace qs::platform {

constexpr int kCompoundFileDamaged = -1;
constexpr int kCompoundModuleMissing = -2;
constexpr int kCompoundNotRegularFile = -3;

struct CompoundFileTable {
  std::uint32_t size;  // sizeof(CompoundFileTable) of the module's build

  // The root storage of the compound file at `path` (read only), or null with the error in
  // `error`.
  QsCompoundNode* (*openFile)(const char* path, std::int32_t* error);
  void (*close)(QsCompoundNode* node);
  // The number of elements of a storage; -1 for a stream.
  std::int32_t (*childCount)(QsCompoundNode* node);
  // The UTF-8 name of element `index` of a storage (null out of range); valid while the
  // storage is open.
  const char* (*childName)(QsCompoundNode* node, std::int32_t index);
  // Element `index` of a storage, opened; null when it cannot be.
  QsCompoundNode* (*openChild)(QsCompoundNode* node, std::int32_t index);
  // The size of a stream in bytes.
  std::int64_t (*streamSize)(QsCompoundNode* node);
  // Reads the stream's first `count` bytes into `buffer`: 1 when all were read, else 0.
  std::int32_t (*readStream)(QsCompoundNode* node, void* buffer, std::int64_t count);
};

enum class CompoundEntryKind { Storage, Stream };

struct CompoundEntry {
  std::string name;  // UTF-8
  CompoundEntryKind kind;
};

// One open storage of a compound file. Closing it (the destructor) leaves the storages
// opened from it open.
class QS_PLATFORM_API CompoundStorage {
 public:
  ~CompoundStorage();
  CompoundStorage(const CompoundStorage&) = delete;
  CompoundStorage& operator=(const CompoundStorage&) = delete;

  // 0 when a regular file at `path` can be read, else the errno of the failure (EISDIR for a
  // folder, kCompoundNotRegularFile for a pipe, a device or a socket). Whether it is a
  // compound file is told by Open.
  static int Probe(const std::string& path);
  // The root storage of the file, or null with the error in `error`.
  static std::unique_ptr<CompoundStorage> Open(const std::string& path, int& error);

  // The root's name is the file's path; a sub-storage's its element name.
  const std::string& Name() const { return name_; }
  // The elements in storage order; other kinds than storages and streams are left out.
  bool List(std::vector<CompoundEntry>& entries, int& error) const;
  // The sub-storage of that name, or null with the error.
  std::unique_ptr<CompoundStorage> OpenStorage(const std::string& name, int& error) const;
  // All bytes of the stream of that name. A stream larger than the file it is in is damage.
  // A stream larger than `limit` (when not negative) is not read: EFBIG, checked before
  // anything is allocated.
  bool ReadStream(const std::string& name, std::string& bytes, int& error,
                  std::int64_t limit = -1) const;

 private:
  CompoundStorage(const CompoundFileTable* table, QsCompoundNode* node, std::string name,
                  std::int64_t fileSize);
  // The names of the elements, read once (the module's lookups by index are not cheap).
  const std::vector<std::string>& Names() const;
  // The index of the first element of that name, or -1.
  std::int32_t Find(const std::string& name) const;

  const CompoundFileTable* table_;
  QsCompoundNode* node_;
  std::string name_;
  std::int64_t fileSize_;
  mutable bool named_ = false;
  mutable std::vector<std::string> names_;
  mutable std::unordered_map<std::string, std::int32_t> indexes_;
};

// The text of an error of the functions above.
QS_PLATFORM_API std::string CompoundErrorText(int error);

// The module's table, loaded on the first call (once for the process, thread-safe); null
// when it cannot be loaded, with the reason in `error`.
QS_PLATFORM_API const CompoundFileTable* LoadCompoundFileModule(std::string& error);

}  // namespace qs::platform

#define QS_COMPOUND_MODULE_FILE "libqscompound.so"
#define QS_COMPOUND_MODULE_ENTRY "QsCompoundModuleTable"
extern "C" using QsCompoundModuleTableProc = const qs::platform::CompoundFileTable * (*)();
