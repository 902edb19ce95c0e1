// The web probe's front: which addresses it takes, and that refusing one loads no client.
// The probe itself is tested against a local server with the web-link check (bookmarks).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <platform/HttpProbe.h>

namespace http_probe_test {

std::string MappedFiles() {
  std::ifstream in("/proc/self/maps");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HttpProbe, OnlyHttpAndHttpsAddressesAreTaken) {
  const struct {
    const char* url;
    bool http;
  } cases[] = {
      {"http://example.org/", true},  {"HTTPS://example.org", true},   {"Http:relative", true},
      {"ftp://example.org/", false},  {"httpx://example.org", false},  {"https", false},
      {" http://example.org", false}, {"file:///etc/hostname", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(qs::platform::IsHttpUrl(c.url), c.http) << c.url;
}

// An address refused before sending loads nothing: linking the platform library maps no
// HTTP client, and neither does a refused probe.
TEST(HttpProbe, ARefusedAddressLoadsNoClient) {
  const qs::platform::HttpProbeResult result =
      qs::platform::ProbeHttpStatus("ftp://127.0.0.1/file", "test");
  EXPECT_EQ(result.outcome, qs::platform::HttpProbeOutcome::NotHttp);
  const std::string maps = MappedFiles();
  for (const char* library : {"libqshttp", "libcurl"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library;
}

}  // namespace http_probe_test
