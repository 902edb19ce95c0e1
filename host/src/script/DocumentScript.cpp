#include "script/DocumentScript.h"

#include <duktape.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "cos/CosImpl.h"
#include "runtime/HostImpl.h"
#include "script/FieldScript.h"
#include "script/FormFlattening.h"
#include "script/ScriptRun.h"

namespace {

using qs::host::script::Guarded;
using qs::host::script::RunOf;
using qs::host::script::ScriptRun;
using qs::host::script::ThrowRunError;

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

duk_ret_t Print(duk_context* ctx) {
  if (duk_get_top(ctx) == 0) return 0;
  ScriptRun& run = RunOf(ctx);
  duk_size_t length = 0;
  const char* text = duk_safe_to_lstring(ctx, 0, &length);
  run.output += qs::host::script::ScriptStringToUtf8(text, length);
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
  qs::host::script::InstallFieldCalls(ctx);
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

// Long built-ins ask this at each property they look up, each step of a regular
// expression and each place a string search compares: true throws the RangeError the
// interpreter throws at its own time limit. Only while the script runs: the host reads the
// error's message afterwards.
extern "C" duk_bool_t qs_duk_builtin_timeout_check(void* udata) {
  auto* run = static_cast<ScriptRun*>(udata);
  if (run == nullptr || !run->running) return 0;
  if (run->timedOut) return 1;
  if (++run->builtinAsks % 1024 != 0) return 0;
  return qs_duk_exec_timeout_check(udata);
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
  run.running = true;
  const duk_int_t status = duk_safe_call(ctx, Evaluate, nullptr, 2, 1);
  run.running = false;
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
