// The compound-file module (see platform/CompoundFile.h): libgsf's reader of OLE2 compound
// files behind a table of plain functions.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <mutex>

#include <platform/CompoundFile.h>

// Opens OLE2 compound files through libgsf and hands out their storages and streams as opaque
// nodes. OpenFile gives the root, and OpenChild steps down by an index below ChildCount. Each node
// owns one reference to its input, so every node obtained needs its own Close.
struct QsCompoundNode {
  GsfInput* input;
};

namespace {

using qs::platform::CompoundFileTable;
using qs::platform::kCompoundFileDamaged;

// Takes over the caller's reference: it goes into the node, or is dropped when the allocation
// fails. A null input gives null.
QsCompoundNode* Wrap(GsfInput* input) {
  if (input == nullptr) return nullptr;
  auto* node = new (std::nothrow) QsCompoundNode{input};
  if (node == nullptr) g_object_unref(input);
  return node;
}

QsCompoundNode* OpenFile(const char* path, std::int32_t* error) {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    // A damaged file is answered through the table; libgsf's own warnings about it are
    // not printed.
    g_log_set_handler(
        "libgsf:msole", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  });
  // Must start null, as GLib requires; it is still null for the second call because a failed first
  // call returns early.
  GError* failure = nullptr;
  GsfInput* file = gsf_input_stdio_new(path, &failure);
  if (file == nullptr) {
    *error = failure != nullptr && failure->domain == G_FILE_ERROR ? ENOENT : EIO;
    if (failure != nullptr) g_error_free(failure);
    return nullptr;
  }
  GsfInfile* ole = gsf_infile_msole_new(file, &failure);
  g_object_unref(file);  // the reader holds its own reference
  if (failure != nullptr) g_error_free(failure);
  if (ole == nullptr) {
    *error = kCompoundFileDamaged;
    return nullptr;
  }
  QsCompoundNode* node = Wrap(GSF_INPUT(ole));
  if (node == nullptr) *error = ENOMEM;
  return node;
}

void Close(QsCompoundNode* node) {
  if (node == nullptr) return;
  g_object_unref(node->input);
  delete node;
}

// Answers -1 for a node that is no infile, so the index checks in ChildName and OpenChild refuse
// it: -1 <= 0 already holds for index 0.
std::int32_t ChildCount(QsCompoundNode* node) {
  if (!GSF_IS_INFILE(node->input)) return -1;
  return gsf_infile_num_children(GSF_INFILE(node->input));
}

const char* ChildName(QsCompoundNode* node, std::int32_t index) {
  if (ChildCount(node) <= index || index < 0) return nullptr;
  return gsf_infile_name_by_index(GSF_INFILE(node->input), index);
}

QsCompoundNode* OpenChild(QsCompoundNode* node, std::int32_t index) {
  if (ChildCount(node) <= index || index < 0) return nullptr;
  return Wrap(gsf_infile_child_by_index(GSF_INFILE(node->input), index));
}

std::int64_t StreamSize(QsCompoundNode* node) {
  return static_cast<std::int64_t>(gsf_input_size(node->input));
}

// Copies the first `count` bytes, giving 1 or 0. Asking 513 bytes of a 512-byte stream fails
// rather than reading short.
std::int32_t ReadStream(QsCompoundNode* node, void* buffer, std::int64_t count) {
  if (count < 0 || count > static_cast<std::int64_t>(gsf_input_size(node->input))) return 0;
  // Rewinds, so repeated calls start at byte 0 again; a true result from the seek means failure.
  if (gsf_input_seek(node->input, 0, G_SEEK_SET)) return 0;
  if (count == 0) return 1;
  return gsf_input_read(node->input, static_cast<size_t>(count), static_cast<guint8*>(buffer)) !=
                 nullptr
             ? 1
             : 0;
}

// Filled by position: the entries must keep the order of CompoundFileTable's fields.
const CompoundFileTable kTable = {sizeof(CompoundFileTable),
                                  OpenFile,
                                  Close,
                                  ChildCount,
                                  ChildName,
                                  OpenChild,
                                  StreamSize,
                                  ReadStream};

}  // namespace

extern "C" __attribute__((visibility("default"))) const CompoundFileTable* QsCompoundModuleTable() {
  return &kTable;
}
