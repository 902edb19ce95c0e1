#include "script/DocumentScript.h"

#include <duktape.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include <qpdf/QPDFAcroFormDocumentHelper.hh>

#include "cos/CosImpl.h"
#include "runtime/HostImpl.h"
#include "script/FormFlattening.h"

namespace {

// What one run of a script shares with the interpreter's callbacks.
struct ScriptRun {
  PDDocRec* doc = nullptr;
  std::chrono::steady_clock::time_point deadline;
  size_t memoryLimit = 0;
  size_t memoryUsed = 0;
  bool timedOut = false;
  bool outOfMemory = false;
  std::string output;
  std::string error;         // the message of the last failed document call
  std::exception_ptr fatal;  // out of memory or cancel inside a document call
  std::string scratch[2];    // results of a document call, pushed after it
};

// Allocations carry their size in front, so the run can hold the interpreter to its limit.
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(void* udata, duk_size_t size) {
  auto* run = static_cast<ScriptRun*>(udata);
  if (size == 0) return nullptr;
  if (run->memoryUsed + size > run->memoryLimit) {
    run->outOfMemory = true;
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  run->memoryUsed += size;
  return block + kHeader;
}

void Free(void* udata, void* ptr) {
  if (ptr == nullptr) return;
  auto* run = static_cast<ScriptRun*>(udata);
  auto* block = static_cast<unsigned char*>(ptr) - kHeader;
  size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  run->memoryUsed -= size;
  std::free(block);
}

void* Reallocate(void* udata, void* ptr, duk_size_t size) {
  if (ptr == nullptr) return Allocate(udata, size);
  if (size == 0) {
    Free(udata, ptr);
    return nullptr;
  }
  auto* run = static_cast<ScriptRun*>(udata);
  auto* block = static_cast<unsigned char*>(ptr) - kHeader;
  size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  if (size > old && run->memoryUsed + (size - old) > run->memoryLimit) {
    run->outOfMemory = true;
    return nullptr;
  }
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, &size, sizeof size);
  run->memoryUsed = run->memoryUsed - old + size;
  return grown + kHeader;
}

// Errors the interpreter can't throw (outside any call) end up here: nothing can be
// unwound safely, so they become a host error at once.
[[noreturn]] void Fatal(void* /*udata*/, const char* message) {
  qs::host::Raise(kASErrInternal, std::string("script engine: ") + (message ? message : ""));
}

ScriptRun& RunOf(duk_context* ctx) {
  duk_memory_functions functions;
  duk_get_memory_functions(ctx, &functions);
  return *static_cast<ScriptRun*>(functions.udata);
}

// ---- The document object ----

duk_ret_t NumPages(duk_context* ctx) {
  duk_push_int(ctx, static_cast<duk_int_t>(qs::host::pd::Pages(*RunOf(ctx).doc).size()));
  return 1;
}

duk_ret_t Path(duk_context* ctx) {
  duk_push_string(ctx, RunOf(ctx).doc->path.c_str());
  return 1;
}

duk_ret_t FileName(duk_context* ctx) {
  const std::string& path = RunOf(ctx).doc->path;
  const auto slash = path.find_last_of('/');
  duk_push_string(ctx, slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
  return 1;
}

// The interpreter unwinds with longjmp, so a call into the document does its C++ work in
// `body`, where every object it makes is gone again before the call returns to the
// interpreter; only then does the call push results or throw. Host errors and library
// exceptions become script errors (a script can catch them, and their message reaches the
// caller); out of memory and cancel stop the script and are raised again after it.
template <typename Body>
bool Guarded(ScriptRun& run, Body body) {
  try {
    body();
    return true;
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) run.fatal = std::current_exception();
    run.error = e.what();
  } catch (const std::bad_alloc&) {
    run.fatal = std::current_exception();
    run.error = "out of memory";
  } catch (const std::exception& e) {
    run.error = e.what();
  }
  return false;
}

duk_ret_t ThrowRunError(duk_context* ctx) {
  duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", RunOf(ctx).error.c_str());
  return duk_throw(ctx);
}

// flattenPages([first [, last]]): without arguments every page; one argument that page.
duk_ret_t FlattenPagesCall(duk_context* ctx) {
  ScriptRun& run = RunOf(ctx);
  const int count = static_cast<int>(qs::host::pd::Pages(*run.doc).size());
  const duk_idx_t args = duk_get_top(ctx);
  int first = 0, last = count - 1;
  if (args >= 1 && !duk_is_undefined(ctx, 0)) first = last = duk_require_int(ctx, 0);
  if (args >= 2 && !duk_is_undefined(ctx, 1)) last = duk_require_int(ctx, 1);
  if (first < 0 || first >= count || last < first || last >= count)
    return duk_range_error(ctx, "flattenPages: pages %d to %d are not in the document (0 to %d)",
                           first, last, count - 1);
  if (!Guarded(run, [&] { qs::host::script::FlattenPages(*run.doc, first, last); }))
    return ThrowRunError(ctx);
  return 0;
}

// The value of a field: a name or a string as text, an array as its items joined by ",".
std::string FieldValueText(QPDFFormFieldObjectHelper field) {
  QPDFObjectHandle value = field.getInheritableFieldValue("/V");
  if (value.isString()) return value.getUTF8Value();
  if (value.isName()) return value.getName().substr(1);
  if (value.isArray()) {
    std::string out;
    for (auto& item : value.aitems()) {
      if (!out.empty()) out += ",";
      if (item.isString()) out += item.getUTF8Value();
    }
    return out;
  }
  return {};
}

QPDFFormFieldObjectHelper FindFieldByName(PDDocRec& doc, const std::string& name) {
  QPDFAcroFormDocumentHelper form(*doc.cos->qpdf);
  for (auto& field : form.getFormFields())
    if (field.getFullyQualifiedName() == name) return field;
  // A parent field (not terminal) by its name.
  for (auto& field : form.getFormFields())
    for (auto parent = field.getParent(); !parent.isNull(); parent = parent.getParent())
      if (parent.getFullyQualifiedName() == name) return parent;
  return QPDFFormFieldObjectHelper();
}

const char* FieldKind(QPDFFormFieldObjectHelper field) {
  const std::string type = field.getInheritableFieldValueAsName("/FT");
  if (type == "/Tx") return "text";
  if (type == "/Ch") return (field.getFlags() & ff_ch_combo) != 0 ? "combobox" : "listbox";
  if (type == "/Sig") return "signature";
  if (type == "/Btn")
    return field.isCheckbox() ? "checkbox" : field.isRadioButton() ? "radiobutton" : "button";
  return "";
}

// getField(name): null when there is no such field; else {name, type, value}.
duk_ret_t GetField(duk_context* ctx) {
  const char* wanted = duk_require_string(ctx, 0);
  ScriptRun& run = RunOf(ctx);
  bool found = false;
  const char* kind = "";
  if (!Guarded(run, [&] {
        QPDFFormFieldObjectHelper field = FindFieldByName(*run.doc, wanted);
        found = !field.isNull();
        if (!found) return;
        run.scratch[0] = field.getFullyQualifiedName();
        run.scratch[1] = FieldValueText(field);
        kind = FieldKind(field);
      }))
    return ThrowRunError(ctx);
  if (!found) {
    duk_push_null(ctx);
    return 1;
  }
  duk_push_object(ctx);
  duk_push_string(ctx, run.scratch[0].c_str());
  duk_put_prop_string(ctx, -2, "name");
  duk_push_string(ctx, kind);
  duk_put_prop_string(ctx, -2, "type");
  duk_push_string(ctx, run.scratch[1].c_str());
  duk_put_prop_string(ctx, -2, "value");
  return 1;
}

duk_ret_t Print(duk_context* ctx) {
  if (duk_get_top(ctx) == 0) return 0;
  ScriptRun& run = RunOf(ctx);
  run.output += duk_safe_to_string(ctx, 0);
  run.output += '\n';
  return 0;
}

duk_ret_t NoOp(duk_context* /*ctx*/) { return 0; }

void PutFunction(duk_context* ctx, const char* name, duk_c_function fn, duk_idx_t args) {
  duk_push_c_function(ctx, fn, args);
  duk_put_prop_string(ctx, -2, name);
}

void PutGetter(duk_context* ctx, const char* name, duk_c_function getter) {
  duk_push_string(ctx, name);
  duk_push_c_function(ctx, getter, 0);
  duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE);
}

// The global object is the document (`this` at the top level of a script), with the
// viewer-like objects `console` and `app` beside it.
void InstallDocumentObject(duk_context* ctx) {
  duk_push_global_object(ctx);
  PutGetter(ctx, "numPages", NumPages);
  PutGetter(ctx, "path", Path);
  PutGetter(ctx, "documentFileName", FileName);
  PutFunction(ctx, "flattenPages", FlattenPagesCall, DUK_VARARGS);
  PutFunction(ctx, "getField", GetField, 1);
  PutFunction(ctx, "syncAnnotScan", NoOp, 0);
  duk_push_object(ctx);
  PutFunction(ctx, "println", Print, 1);
  duk_put_prop_string(ctx, -2, "console");
  duk_push_object(ctx);
  PutFunction(ctx, "alert", Print, DUK_VARARGS);
  duk_put_prop_string(ctx, -2, "app");
  duk_pop(ctx);
}

duk_ret_t Evaluate(duk_context* ctx, void* /*udata*/) {
  duk_compile(ctx, DUK_COMPILE_EVAL);  // source and file name on the stack
  duk_push_global_object(ctx);         // `this`
  duk_call_method(ctx, 0);
  return 1;
}

struct HeapDestroy {
  void operator()(duk_context* ctx) const { duk_destroy_heap(ctx); }
};

}  // namespace

// The interpreter asks this now and then while a script runs: true stops the script.
extern "C" duk_bool_t qs_duk_exec_timeout_check(void* udata) {
  auto* run = static_cast<ScriptRun*>(udata);
  if (run == nullptr) return 0;
  if (std::chrono::steady_clock::now() < run->deadline) return 0;
  run->timedOut = true;
  return 1;
}

namespace qs::host::script {

std::string RunDocumentScript(PDDocRec& doc, const std::string& source,
                              const ScriptLimits& limits) {
  ScriptRun run;
  run.doc = &doc;
  run.deadline = std::chrono::steady_clock::now() + limits.time;
  run.memoryLimit = limits.memory;
  std::unique_ptr<duk_context, HeapDestroy> heap(
      duk_create_heap(Allocate, Reallocate, Free, &run, Fatal));
  if (!heap) Raise(kASErrNoMemory, "script engine: no memory for a new interpreter");
  duk_context* ctx = heap.get();
  InstallDocumentObject(ctx);
  duk_push_lstring(ctx, source.data(), source.size());
  duk_push_string(ctx, "document script");
  const duk_int_t status = duk_safe_call(ctx, Evaluate, nullptr, 2, 1);
  std::string message;
  if (status != DUK_EXEC_SUCCESS) {
    if (duk_is_error(ctx, -1)) {
      duk_get_prop_string(ctx, -1, "stack");
      message = duk_safe_to_string(ctx, -1);
      duk_pop(ctx);
    } else {
      message = duk_safe_to_string(ctx, -1);
    }
  }
  heap.reset();
  if (run.fatal) std::rethrow_exception(run.fatal);
  if (run.timedOut)
    Raise(kASErrGeneral, "document script stopped: it ran longer than " +
                             std::to_string(limits.time.count()) + " ms");
  if (run.outOfMemory)
    Raise(kASErrGeneral, "document script stopped: it needed more than " +
                             std::to_string(limits.memory >> 20) + " MB");
  if (status != DUK_EXEC_SUCCESS) Raise(kASErrGeneral, "document script failed: " + message);
  return run.output;
}

}  // namespace qs::host::script
