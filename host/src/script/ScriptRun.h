#pragma once
// What one run of a document script shares with the interpreter's callbacks, and the guard
// every callback that calls into the document goes through.
//
// The interpreter unwinds with longjmp, so a call into the document does its C++ work in a
// guarded body, where every object it makes is gone again before the call returns to the
// interpreter; only then does the call push results or throw. Host errors and library
// exceptions become script errors (a script can catch them, and their message reaches the
// caller); out of memory and cancel stop the script and are raised again after it.

#include <duktape.h>

#include <chrono>
#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host::script {

struct ScriptRun {
  PDDocRec* doc = nullptr;
  std::chrono::steady_clock::time_point deadline;
  size_t memoryLimit = 0;
  size_t memoryUsed = 0;
  bool running = false;      // the script is running (the built-ins' time check applies)
  unsigned builtinAsks = 0;  // how often the built-ins asked (the clock is read every 1024th)
  bool timedOut = false;
  bool outOfMemory = false;
  std::string output;
  std::string error;         // the message of the last failed document call
  std::exception_ptr fatal;  // out of memory or cancel inside a document call
  std::string scratch[2];    // results of a document call, pushed after it
  // The field and the widget each field object of the run stands for (FieldScript.cpp);
  // a field object holds its index here.
  std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> fields;
};

// A string of the interpreter as UTF-8. The interpreter keeps a character beyond U+FFFF that
// a script builds from its two halves ("\uD83D\uDE00", String.fromCharCode) as a pair of
// three-byte surrogates (CESU-8), which UTF-8 readers take for two broken characters: each
// such pair becomes the one four-byte character it stands for. Lone halves stay as they are.
inline std::string ScriptStringToUtf8(const char* text, size_t length) {
  std::string out;
  out.reserve(length);
  const auto half = [&](size_t at, unsigned char mark) -> unsigned {
    if (at + 2 >= length || static_cast<unsigned char>(text[at]) != 0xED ||
        (static_cast<unsigned char>(text[at + 1]) & 0xF0) != mark ||
        (static_cast<unsigned char>(text[at + 2]) & 0xC0) != 0x80)
      return 0;
    return 0xD000u | (static_cast<unsigned char>(text[at + 1]) & 0x3Fu) << 6 |
           (static_cast<unsigned char>(text[at + 2]) & 0x3Fu);
  };
  for (size_t i = 0; i < length;) {
    const unsigned high = half(i, 0xA0);
    const unsigned low = high != 0 ? half(i + 3, 0xB0) : 0;
    if (high == 0 || low == 0) {
      out += text[i++];
      continue;
    }
    const unsigned c = 0x10000u + ((high - 0xD800u) << 10) + (low - 0xDC00u);
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
    i += 6;
  }
  return out;
}

inline ScriptRun& RunOf(duk_context* ctx) {
  duk_memory_functions functions;
  duk_get_memory_functions(ctx, &functions);
  return *static_cast<ScriptRun*>(functions.udata);
}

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

// Throws the message of the last failed document call as a script error.
inline duk_ret_t ThrowRunError(duk_context* ctx) {
  duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", RunOf(ctx).error.c_str());
  return duk_throw(ctx);
}

}  // namespace qs::host::script
