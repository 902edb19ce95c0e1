#pragma once
// The status probe of web addresses: one request to an http or https address, answered by
// the server's status code. The client is libcurl, which pulls in a TLS library, so it
// lives in a module of its own, libqshttp.so, beside libqsplatform (or in its "../lib"),
// loaded by the first probe: a process that never probes never maps libcurl.
//
// A probe asks once and follows no redirect (a moved page answers with its 3xx status), uses
// the proxy the environment names (http_proxy, https_proxy, no_proxy), waits at most the
// given times, and reads the status line and headers only: a body is never downloaded. Only
// http and https are spoken; any other address is refused before anything is sent.

#include <cstdint>
#include <string>

#include <platform/Export.h>

namespace qs::platform {

struct HttpProbeOptions {
  // Time to set up the connection (name lookup, TCP and TLS), and for the whole request.
  std::int32_t connectTimeoutMs = 10000;
  std::int32_t totalTimeoutMs = 30000;
};

enum class HttpProbeOutcome {
  Answered,       // the server answered: `status` holds its status code
  NoStatus,       // the exchange completed without an HTTP status code
  Failed,         // no answer: `error` holds the client's error code, `errorText` its text
  NotHttp,        // the address is not an http or https address; nothing was sent
  ClientMissing,  // the module cannot be loaded (`errorText` says why)
};

struct HttpProbeResult {
  HttpProbeOutcome outcome = HttpProbeOutcome::Failed;
  int status = 0;
  int error = 0;
  std::string errorText;
};

// True when `url` (UTF-8) begins with "http:" or "https:", in any case.
QS_PLATFORM_API bool IsHttpUrl(const std::string& url);

// One probe of `url` (UTF-8), sent with the agent name `agent`.
QS_PLATFORM_API HttpProbeResult ProbeHttpStatus(const std::string& url, const std::string& agent,
                                                const HttpProbeOptions& options = {});

// The module's table of plain functions.
struct HttpProbeTable {
  std::uint32_t size;  // sizeof(HttpProbeTable) of the module's build

  // Sends the request. 0 when a response came, with its status in `status` (0 when it had
  // none); otherwise the client's error code, with its text in `errorText` (at most
  // `errorTextSize` bytes, terminated).
  std::int32_t (*probe)(const char* url, const char* agent, std::int32_t connectTimeoutMs,
                        std::int32_t totalTimeoutMs, std::int32_t* status, char* errorText,
                        std::uint32_t errorTextSize);
};

// The module's table, loaded on the first call (once for the process, thread-safe); null
// when it cannot be loaded, with the reason in `error`.
QS_PLATFORM_API const HttpProbeTable* LoadHttpModule(std::string& error);

}  // namespace qs::platform

#define QS_HTTP_MODULE_FILE "libqshttp.so"
#define QS_HTTP_MODULE_ENTRY "QsHttpModuleTable"
extern "C" using QsHttpModuleTableProc = const qs::platform::HttpProbeTable * (*)();
