// The web-address status probe through the libcurl module (see platform/HttpProbe.h).
#include <platform/HttpProbe.h>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>

#include <platform/Modules.h>

namespace qs::platform {
namespace {

struct Loaded {
  const HttpProbeTable* table = nullptr;
  std::string error;
};

Loaded Load() {
  Loaded loaded;
  void* module = LoadModuleBeside(reinterpret_cast<const void*>(&LoadHttpModule),
                                  QS_HTTP_MODULE_FILE, loaded.error);
  if (module == nullptr) return loaded;
  // The module stays loaded for the process's life (the client's global state is set up
  // once and never torn down).
  const auto entry = reinterpret_cast<QsHttpModuleTableProc>(dlsym(module, QS_HTTP_MODULE_ENTRY));
  // A module without the entry point takes the same path as one whose table does not fit: table
  // stays null and the error below is reported.
  const HttpProbeTable* table = entry != nullptr ? entry() : nullptr;
  if (table == nullptr || table->size != sizeof(HttpProbeTable)) {
    loaded.error = QS_HTTP_MODULE_FILE ": not a web-probe module of this build";
    return loaded;
  }
  loaded.table = table;
  return loaded;
}

// Only the text is lowered, so the prefix must be given in lower case. The cast keeps bytes above
// 127 from reaching tolower as negative values.
bool StartsWithCaseless(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

const HttpProbeTable* LoadHttpModule(std::string& error) {
  // The outcome is kept, so a failed load gives the same error on each later call.
  static const Loaded loaded = Load();  // once, thread-safe
  if (loaded.table == nullptr) error = loaded.error;
  return loaded.table;
}

bool IsHttpUrl(const std::string& url) {
  return StartsWithCaseless(url, "http:") || StartsWithCaseless(url, "https:");
}

HttpProbeResult ProbeHttpStatus(const std::string& url, const std::string& agent,
                                const HttpProbeOptions& options) {
  HttpProbeResult result;
  // Checked before the module is loaded, so an address of another kind never brings the client in.
  if (!IsHttpUrl(url)) {
    result.outcome = HttpProbeOutcome::NotHttp;
    return result;
  }
  std::string why;
  const HttpProbeTable* table = LoadHttpModule(why);
  if (table == nullptr) {
    result.outcome = HttpProbeOutcome::ClientMissing;
    result.errorText = why;
    return result;
  }
  char errorText[256] = {};
  std::int32_t status = 0;
  // Timeouts of zero or less are raised to 1 ms before the module sees them.
  const std::int32_t code =
      table->probe(url.c_str(), agent.c_str(), std::max(options.connectTimeoutMs, 1),
                   std::max(options.totalTimeoutMs, 1), &status, errorText, sizeof errorText);
  // With a code other than 0 the status is not passed on; the caller gets the code and the
  // client's text.
  if (code != 0) {
    result.outcome = HttpProbeOutcome::Failed;
    result.error = code;
    result.errorText = errorText;
    return result;
  }
  result.status = status;
  // The exchange can succeed without a status: the value is then still 0 and the outcome is
  // NoStatus.
  result.outcome = status > 0 ? HttpProbeOutcome::Answered : HttpProbeOutcome::NoStatus;
  return result;
}

}  // namespace qs::platform
