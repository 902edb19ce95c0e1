// The web-probe module (see platform/HttpProbe.h): one libcurl request per probe, behind a
// table of plain functions.
#include <curl/curl.h>

#include <cstring>
#include <mutex>

#include <platform/HttpProbe.h>

namespace {

using qs::platform::HttpProbeTable;

// A body is never wanted: the first bytes of it end the transfer (the status and headers
// have been read by then).
size_t RefuseBody(char*, size_t, size_t, void*) { return 0; }

void CopyText(const char* text, char* out, std::uint32_t size) {
  if (out == nullptr || size == 0) return;
  std::strncpy(out, text != nullptr ? text : "", size - 1);
  out[size - 1] = '\0';
}

std::int32_t Probe(const char* url, const char* agent, std::int32_t connectTimeoutMs,
                   std::int32_t totalTimeoutMs, std::int32_t* status, char* errorText,
                   std::uint32_t errorTextSize) {
  *status = 0;
  CopyText("", errorText, errorTextSize);
  static std::once_flag once;
  static CURLcode initialized = CURLE_FAILED_INIT;
  std::call_once(once, [] { initialized = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (initialized != CURLE_OK) {
    CopyText(curl_easy_strerror(initialized), errorText, errorTextSize);
    return initialized;
  }
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    CopyText(curl_easy_strerror(CURLE_FAILED_INIT), errorText, errorTextSize);
    return CURLE_FAILED_INIT;
  }
  char detail[CURL_ERROR_SIZE] = {};
  curl_slist* headers = curl_slist_append(nullptr, "Pragma: no-cache");
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  CURLcode code = CURLE_OK;
  // Each setting is checked: a client that cannot restrict itself does not send.
  const auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(curl, option, value);
  };
  set(CURLOPT_ERRORBUFFER, detail);
  set(CURLOPT_URL, url);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_HTTPGET, 1L);
  set(CURLOPT_USERAGENT, agent);
  set(CURLOPT_HTTPHEADER, headers);
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeoutMs));
  set(CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: the caller's signals stay its own
  set(CURLOPT_FORBID_REUSE, 1L);
  set(CURLOPT_WRITEFUNCTION, &RefuseBody);
  if (code == CURLE_OK) code = curl_easy_perform(curl);
  long response = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
  // The body's first bytes end the transfer on purpose: with a status read, that is an answer.
  if (code == CURLE_WRITE_ERROR && response > 0) code = CURLE_OK;
  if (code == CURLE_OK) {
    *status = static_cast<std::int32_t>(response);
  } else {
    CopyText(detail[0] != '\0' ? detail : curl_easy_strerror(code), errorText, errorTextSize);
  }
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  return code;
}

constexpr HttpProbeTable kTable{sizeof(HttpProbeTable), &Probe};

}  // namespace

extern "C" __attribute__((visibility("default"))) const HttpProbeTable* QsHttpModuleTable() {
  return &kTable;
}
