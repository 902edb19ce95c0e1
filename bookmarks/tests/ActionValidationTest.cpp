// Checking actions: the messages for each kind of broken action of a fixture document made
// by pikepdf, and the web-link probe against a server on 127.0.0.1 that answers with each
// status of interest, one that never answers, and a port nobody listens on. Nothing is sent
// unless the caller asks, nothing but http and https is probed, and no action is performed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/BookmarkTree.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace action_validation_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

std::vector<std::string> Narrow(const CStringArrayW& messages) {
  std::vector<std::string> out;
  for (const CStringW& message : messages) out.push_back(Utf16ToUtf8(message));
  return out;
}

// An HTTP server on 127.0.0.1 whose answer is chosen by the last segment of the request's
// target; it records what it was asked.
class LocalServer {
 public:
  struct Seen {
    std::string method;
    std::string target;
    std::string agent;
  };

  LocalServer() {
    server_.Get(R"(.*)", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back({request.method, request.path, request.get_header_value("User-Agent")});
      }
      const std::string last = request.path.substr(request.path.rfind('/') + 1);
      const struct {
        const char* name;
        int status;
      } answers[] = {{"ok", 200},      {"moved", 301}, {"found", 302}, {"bad", 400},
                     {"missing", 404}, {"busy", 503},  {"teapot", 418}};
      response.status = 500;
      for (const auto& answer : answers)
        if (last == answer.name) response.status = answer.status;
      if (response.status == 301 || response.status == 302) response.set_header("Location", "/ok");
      response.set_content("a body the probe never needs", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LocalServer() {
    while (!server_.is_running()) std::this_thread::yield();
    server_.stop();
    thread_.join();
  }

  int Port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<Seen> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

// A socket on 127.0.0.1 that listens and never accepts: the kernel completes a client's
// connection, and no answer ever comes. Tells whether anyone connected.
class SilentSocket {
 public:
  SilentSocket() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(listen(fd_, 8), 0);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~SilentSocket() { close(fd_); }
  int Port() const { return port_; }
  bool Connected() const {
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);  // never waits
    if (client >= 0) close(client);
    return client >= 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port of 127.0.0.1 that nobody listens on (a socket bound and closed again).
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// Proxies named by the environment are the tests' own choice: none unless a test sets one.
class ProxyFree : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
      unsetenv(name);
  }
  void TearDown() override { SetUp(); }
};

class CheckWebLinkTest : public ProxyFree {};

// Each answer of the server gives its message (200 none), with exactly one GET sent by the
// agent "URLValidator": a redirect is reported, never followed.
TEST_F(CheckWebLinkTest, EachAnswerGivesItsMessage) {
  LocalServer server;
  const struct {
    std::string path;
    bool ok;
    std::string message;  // "%s" stands for the address
  } cases[] = {
      {"/ok", true, ""},
      {"/found", false, "URL is causing redirection: %s (HTTP status code: 302)"},
      {"/moved", false, "Error loading URL: %s (HTTP Status code: 301)"},
      {"/bad", false,
       "Error loading URL: %s, The request could not be understood by the server due to "
       "malformed syntax (HTTP status code: 400)"},
      {"/missing", false, "Error loading URL: %s, Page is not found (HTTP status code: 404)"},
      {"/busy", false,
       "Error loading URL: %s, Server is not available, try again later (HTTP status code: 503)"},
      {"/teapot", false, "Error loading URL: %s (HTTP Status code: 418)"},
  };
  size_t sent = 0;
  for (const auto& c : cases) {
    const std::string url = server.Url(c.path);
    CStringW message = u"left from before";
    EXPECT_EQ(CheckWebLink(Utf8ToUtf16(url), message), c.ok) << url;
    std::string expected = c.message;
    if (const size_t at = expected.find("%s"); at != std::string::npos)
      expected.replace(at, 2, url);
    EXPECT_EQ(Utf16ToUtf8(message), expected);
    const std::vector<LocalServer::Seen> seen = server.Requests();
    ASSERT_EQ(seen.size(), ++sent) << url;
    EXPECT_EQ(seen.back().method, "GET");
    EXPECT_EQ(seen.back().target, c.path);
    EXPECT_EQ(seen.back().agent, "URLValidator");
  }
}

// No answer within the time allowed, and no server at all: the client's error code.
TEST_F(CheckWebLinkTest, NoAnswerAndNoServerGiveTheClientsErrorCode) {
  SilentSocket silent;
  const std::string waiting = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/";
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  const struct {
    std::string url;
    int code;
  } cases[] = {{waiting, 28}, {refused, 7}};  // time-out, connection refused
  for (const auto& c : cases) {
    CStringW message;
    EXPECT_FALSE(CheckWebLink(Utf8ToUtf16(c.url), message, 2000, 300)) << c.url;
    EXPECT_EQ(Utf16ToUtf8(message),
              "Failed to open URL " + c.url + ", Error code: " + std::to_string(c.code));
  }
}

// Only http and https addresses are probed (in any case); anything else, ftp included, is
// true with the message untouched and nothing connects.
TEST_F(CheckWebLinkTest, OnlyHttpAndHttpsAreProbed) {
  SilentSocket silent;
  const std::string port = std::to_string(silent.Port());
  for (const std::string& url : std::vector<std::string>{
           "ftp://127.0.0.1:" + port + "/file.txt", "FTP://127.0.0.1:" + port + "/",
           "file:///etc/hostname", "mailto:someone@example.org", "gopher://127.0.0.1:" + port + "/",
           "httpx://127.0.0.1:" + port + "/", " http://127.0.0.1:" + port + "/"}) {
    CStringW message = u"untouched";
    EXPECT_TRUE(CheckWebLink(Utf8ToUtf16(url), message, 2000, 300)) << url;
    EXPECT_EQ(message, u"untouched") << url;
  }
  EXPECT_FALSE(silent.Connected());

  LocalServer server;
  CStringW message;
  EXPECT_TRUE(CheckWebLink(Utf8ToUtf16("HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/ok"),
                           message));
  EXPECT_EQ(server.Requests().size(), 1u);
}

// The proxy named by the environment carries the request: a host name that resolves nowhere
// is answered through it.
TEST_F(CheckWebLinkTest, TheEnvironmentsProxyCarriesTheRequest) {
  LocalServer proxy;
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
  CStringW message;
  EXPECT_FALSE(CheckWebLink(u"http://site.invalid/missing", message));
  EXPECT_EQ(Utf16ToUtf8(message),
            "Error loading URL: http://site.invalid/missing, Page is not found (HTTP status "
            "code: 404)");
  const std::vector<LocalServer::Seen> seen = proxy.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].target.find("site.invalid"), std::string::npos) << seen[0].target;
}

class ActionValidationTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
      unsetenv(name);
    int status = 0;
    const std::string made = qs::test::RunCommand(
        "/usr/bin/python3 " +
            qs::test::Quote(std::string(QS_SOURCE_DIR) +
                            "/bookmarks/tests/data/make_validation_fixture.py") +
            " " + qs::test::Quote(Pdf()),
        status);
    ASSERT_EQ(status, 0) << made;
    folder_.Write("present.pdf", "%PDF-1.4\n");
    // Running this would leave "launched" beside it.
    const std::string script = folder_.Write("launch.sh", "#!/bin/sh\ntouch \"$0.launched\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    for (const char* name : {"http_proxy", "no_proxy"}) unsetenv(name);
  }

  std::string Pdf() const { return folder_ / "actions.pdf"; }

  // The action of the outline item with that title.
  static CAcrobatAction ActionOf(CAcrobatDoc& doc, const std::string& title) {
    PDBookmark found{};
    FindBookmarkByTitleA(PDDocGetBookmarkRoot(doc.HostDoc), found, title, true);
    EXPECT_TRUE(PDBookmarkIsValid(found)) << title;
    return CAcrobatAction(PDBookmarkGetAction(found), doc.HostDoc);
  }

  qs::test::TempFolder folder_;
};

// Every kind of problem of the fixture's actions, with the checks asked for; an action that
// is sound gives none, also with every check on.
TEST_F(ActionValidationTest, EachBrokenActionGivesItsMessages) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Pdf())));
  const std::string missing = folder_ / "missing.pdf";
  const unsigned all = 0x1F;
  const struct {
    std::string title;
    unsigned flags;
    std::vector<std::string> messages;
  } cases[] = {
      {"page 2", all, {}},
      {"page 12", kValidateDestinationPage, {"Destination page 12 is out of bounds (1...3)."}},
      {"page 12", 0, {}},
      {"deleted page", 0, {"Destination page is invalid."}},
      {"named chapter", all, {}},
      {"named nowhere",
       0,
       {"Destination page is invalid.", "Named destination \"nowhere\" does not exist."}},
      {"remote missing",
       kValidateTargetFile,
       {"Destination file \"" + missing + "\" does not exist."}},
      {"remote missing", 0, {}},
      {"remote present", kValidateTargetFile, {}},
      {"launch without file",
       all,
       {"Action is not linked to a page in the current document.",
        "Destination file is not specified."}},
      {"launch url file", 0, {"Destination file is not specified."}},
      {"launch script", kValidateRunInViewer | kValidateTargetFile, {}},
      {"uri www",
       kValidateProbeWebLink,
       {"URL address (www.example.org) may be invalid. Valid URL should have 'http', 'https', "
        "'ftp' or 'mailto' prefix."}},
      {"uri malformed",
       0,
       {"URL address (http//example.org) may be invalid. It does not conform to URL format."}},
      {"uri empty", 0, {"URL address is empty. Web links require a valid URL."}},
      {"uri good", 0, {}},
      {"uri relative",
       0,
       {"URL address (docs/index.html) may be invalid. Valid URL should have 'http', 'https', "
        "'ftp' or 'mailto' prefix."}},
      {"uri mailto", kValidateProbeWebLink, {}},
      {"script",
       kValidateLinksToPage | kValidateRunInViewer,
       {"Action is not linked to a page in the current document."}},
      {"script page", kValidateLinksToPage, {}},
      {"named action",
       kValidateLinksToPage,
       {"Action is not linked to a page in the current document."}},
      {"thread", kValidateLinksToPage, {}},
  };
  for (const auto& c : cases) {
    CAcrobatAction action = ActionOf(doc, c.title);
    CStringArrayW messages;
    EXPECT_EQ(ValidateAction(action, c.flags, messages), c.messages.empty()) << c.title;
    EXPECT_EQ(Narrow(messages), c.messages) << c.title;
  }
  // Checking never ran the launch action's script.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "launch.sh.launched"));
}

// With a base address in the catalog, a relative address is read behind it; an absolute
// one, and a blank one, are read as they stand.
TEST_F(ActionValidationTest, TheBaseAddressAppliesToRelativeAddressesOnly) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Pdf())));
  const CosDoc cos = PDDocGetCosDoc(doc.HostDoc);
  const CosObj uri = CosNewDict(cos, false, 1);
  const std::string base = "https://example.org/";
  CosDictPut(uri, ASAtomFromString("Base"),
             CosNewString(cos, false, base.data(), static_cast<ASTArraySize>(base.size())));
  CosDictPut(CosDocGetRoot(cos), ASAtomFromString("URI"), uri);
  const struct {
    std::string title;
    std::vector<std::string> messages;
  } cases[] = {
      {"uri relative", {}},  // https://example.org/docs/index.html
      {"uri good", {}},
      {"uri mailto", {}},  // behind the base it would not be a well-formed address
      {"uri empty", {"URL address is empty. Web links require a valid URL."}},
  };
  for (const auto& c : cases) {
    CAcrobatAction action = ActionOf(doc, c.title);
    CStringArrayW messages;
    ValidateAction(action, 0, messages);
    EXPECT_EQ(Narrow(messages), c.messages) << c.title;
  }
}

// A document without a file has no folder: a relative target is not looked for in the
// working folder, even when a file of that name is there; an absolute one is looked for.
TEST_F(ActionValidationTest, ADocumentWithoutAFileLooksNowhereForARelativeTarget) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.CreateNew());
  const CosDoc cos = PDDocGetCosDoc(doc.HostDoc);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder_.Path());
  const struct {
    std::string file;
    std::vector<std::string> messages;
  } cases[] = {
      {"present.pdf", {"Destination file \"present.pdf\" does not exist."}},
      {folder_ / "present.pdf", {}},
  };
  for (const auto& c : cases) {
    const CosObj dict = CosNewDict(cos, false, 2);
    CosDictPut(dict, ASAtomFromString("S"), CosNewName(cos, false, ASAtomFromString("GoToR")));
    CosDictPut(dict, ASAtomFromString("F"),
               CosNewString(cos, false, c.file.data(), static_cast<ASTArraySize>(c.file.size())));
    CAcrobatAction action(PDActionFromCosObj(dict), doc.HostDoc);
    CStringArrayW messages;
    ValidateAction(action, kValidateTargetFile, messages);
    EXPECT_EQ(Narrow(messages), c.messages) << c.file;
  }
  std::filesystem::current_path(before);
}

// No action; messages already in the array count; the narrow form appends the same texts
// and gives the same result.
TEST_F(ActionValidationTest, MissingActionAndEarlierMessages) {
  CAcrobatAction none;
  CStringArrayW messages;
  EXPECT_FALSE(ValidateAction(none, 0x1F, messages));
  EXPECT_EQ(Narrow(messages), std::vector<std::string>{"No action specified."});

  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Pdf())));
  CAcrobatAction sound = ActionOf(doc, "page 2");
  EXPECT_FALSE(ValidateAction(sound, 0, messages));
  EXPECT_EQ(messages.size(), 1u);

  CAcrobatAction nowhere = ActionOf(doc, "named nowhere");
  CStringArray narrow{"before"};
  CStringArrayW wide;
  EXPECT_EQ(ValidateActionA(nowhere, 0, narrow), ValidateAction(nowhere, 0, wide));
  EXPECT_EQ(narrow, (CStringArray{"before", "Destination page is invalid.",
                                  "Named destination \"nowhere\" does not exist."}));
}

// A web link is probed only with the probing check asked for, and then once.
TEST_F(ActionValidationTest, WebLinksAreProbedOnlyWhenAsked) {
  LocalServer proxy;  // answers for every host, so that the address can be a well-formed one
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Pdf())));
  const CosDoc cos = PDDocGetCosDoc(doc.HostDoc);
  const CosObj dict = CosNewDict(cos, false, 2);
  CosDictPut(dict, ASAtomFromString("S"), CosNewName(cos, false, ASAtomFromString("URI")));
  const std::string url = "http://www.example.org/missing";
  CosDictPut(dict, ASAtomFromString("URI"),
             CosNewString(cos, false, url.data(), static_cast<ASTArraySize>(url.size())));
  CAcrobatAction action(PDActionFromCosObj(dict), doc.HostDoc);

  CStringArrayW messages;
  EXPECT_TRUE(ValidateAction(action, 0x07, messages));
  EXPECT_TRUE(proxy.Requests().empty());

  EXPECT_FALSE(ValidateAction(action, kValidateProbeWebLink, messages));
  EXPECT_EQ(Narrow(messages),
            std::vector<std::string>{"Error loading URL: " + url +
                                     ", Page is not found (HTTP status code: 404)"});
  EXPECT_EQ(proxy.Requests().size(), 1u);
}

}  // namespace action_validation_test
