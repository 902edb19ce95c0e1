// The HTML to PDF conversion handler: pages through the weasyprint engine with their links
// kept as URI links, nothing fetched from the network, nothing read outside the page's own
// folder, nothing imported from the current folder, and a clear "not available" error
// naming the program when it is not installed (or could not be run restricted).
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <host/HostTestHooks.h>

#include "PdfTestSupport.h"

namespace html_converter_test {

using namespace qs::test::pdf;

constexpr const char* kHtmlId = "com.quillshade.html-to-pdf";

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// A listening socket on the loopback address that nothing is expected to call.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(fd_, 8) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      ADD_FAILURE() << "cannot listen on the loopback address";
    port_ = ntohs(address.sin_port);
  }
  ~Listener() {
    if (fd_ >= 0) close(fd_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  int Port() const { return port_; }
  // True when a connection came in.
  bool Called() const {
    const int client = accept(fd_, nullptr, nullptr);
    if (client < 0) return false;
    close(client);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

AVConversionToPDFHandler FindHtmlHandler() {
  AVConversionToPDFHandler found = nullptr;
  impl::AVConversionEnumToPDFConverters(
      [](AVConversionToPDFHandler handler, void* data) -> ASBool {
        if (std::string(handler->uniqueID) != kHtmlId) return true;
        *static_cast<AVConversionToPDFHandler*>(data) = handler;
        return false;
      },
      &found);
  return found;
}

PDDoc Convert(const std::string& path, AVConversionStatus& status) {
  AVConversionToPDFHandler handler = FindHtmlHandler();
  EXPECT_NE(handler, nullptr);
  ASPathName name = qs::host::NewPathName(path);
  PDDoc doc = nullptr;
  try {
    status = impl::AVConversionConvertToPDFWithHandler(handler, nullptr, 0, name, nullptr, &doc,
                                                       nullptr);
  } catch (...) {
    impl::ASFileSysReleasePath(nullptr, name);
    throw;
  }
  impl::ASFileSysReleasePath(nullptr, name);
  return doc;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(HtmlConverter, TakesHtmExtensionsAndNamesTheMissingEngine) {
  AVConversionToPDFHandler handler = FindHtmlHandler();
  ASSERT_NE(handler, nullptr);
  ASSERT_EQ(handler->convFilter.numFileDescs, 2);
  EXPECT_STREQ(handler->convFilter.fileDescs[0].extension, "htm");
  EXPECT_STREQ(handler->convFilter.fileDescs[1].extension, "html");

  TempFolder folder;
  const std::string page = folder.Write("page.htm", "<html><body>x</body></html>");
  const ScopedEnv path("PATH", folder.Path());
  AVConversionStatus status = kAVConversionFailed;
  try {
    Convert(page, status);
    ADD_FAILURE() << "converted without the engine";
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), kASErrUnsupported);
    const std::string message = e.what();
    EXPECT_NE(message.find("not available"), std::string::npos) << message;
    EXPECT_NE(message.find("\"weasyprint\""), std::string::npos) << message;
  }
}

// An engine that is not a Python script would read whatever a page names: it is not run.
TEST(HtmlConverter, AnEngineThatCannotBeRestrictedIsNotRun) {
  TempFolder folder;
  const std::string page = folder.Write("page.htm", "<html><body>x</body></html>");
  const std::string engine =
      folder.Write("weasyprint", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\nexit 1\n");
  chmod(engine.c_str(), 0755);
  const ScopedEnv path("PATH", folder.Path());
  AVConversionStatus status = kAVConversionFailed;
  try {
    Convert(page, status);
    ADD_FAILURE() << "converted";
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), kASErrUnsupported);
    const std::string message = e.what();
    EXPECT_NE(message.find("not available"), std::string::npos) << message;
    EXPECT_NE(message.find(engine), std::string::npos) << message;
  }
  EXPECT_FALSE(fs::exists(folder / "ran"));
}

// A received page names files of the user's (in a parent folder, through a link, by an
// absolute path), a web address and data addresses: only its own folder's file and the
// data are read (here as attachments, which the engine embeds); the rest stays out.
TEST(HtmlConverter, ReadsOnlyItsOwnFolderAndDataAddresses) {
  TempFolder folder;
  const Listener listener;
  const std::string web = "http://127.0.0.1:" + std::to_string(listener.Port());
  folder.Write("secret.txt", "PARENT-SECRET-7f3a");
  folder.Write("received/own.txt", "OWN-FILE-2c9d");
  fs::create_symlink("../secret.txt", folder / "received/linked.txt");
  const std::string html =
      folder.Write("received/in.html",
                   "<!DOCTYPE html><html><head>"
                   "<link rel=\"attachment\" href=\"own.txt\">"
                   "<link rel=\"attachment\" href=\"../secret.txt\">"
                   "<link rel=\"attachment\" href=\"linked.txt\">"
                   "<link rel=\"attachment\" href=\"file:///etc/passwd\">"
                   "<link rel=\"attachment\" href=\"data:text/plain,DATA-ADDRESS-5e1b\">"
                   "<link rel=\"attachment\" href=\"" +
                       web + "/key\"><link rel=\"stylesheet\" href=\"" + web +
                       "/style.css\"></head><body><p>Received page</p>"
                       "<img src=\"../secret.txt\"></body></html>");
  AVConversionStatus status = kAVConversionFailed;
  PDDoc made = nullptr;
  try {
    made = Convert(html, status);
  } catch (const HostError& e) {
    ADD_FAILURE() << e.what();
  }
  ASSERT_EQ(status, kAVConversionSuccess);
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(listener.Called());
  Doc converted(made);
  const std::string out = folder / "out.pdf";
  SaveDoc(converted, out);
  EXPECT_TRUE(PassesQpdfCheck(out));
  const std::string raw = Uncompressed(out);
  EXPECT_EQ(Count(raw, "OWN-FILE-2c9d"), 1u);
  EXPECT_GE(Count(raw, "DATA-ADDRESS-5e1b"), 1u);
  EXPECT_EQ(Count(raw, "PARENT-SECRET-7f3a"), 0u);
  EXPECT_EQ(Count(raw, "root:"), 0u);
  EXPECT_EQ(Count(raw, "/Type /EmbeddedFile\n"), 2u) << raw.substr(0, 6000);
}

TEST(HtmlConverter, KeepsLinksAndReadsNothingFromTheNetworkOrTheCurrentFolder) {
  TempFolder folder;
  const Listener listener;
  const std::string html = folder.Write(
      "in.html",
      "<!DOCTYPE html><html><head><link rel=\"stylesheet\" href=\"http://127.0.0.1:" +
          std::to_string(listener.Port()) +
          "/style.css\"></head><body><p>Converted &amp; kept</p>"
          "<p><a href=\"aaaa12\">placeholder</a> <a href=\"https://example.com/x\">web</a></p>"
          "<img src=\"http://127.0.0.1:" +
          std::to_string(listener.Port()) + "/image.png\"></body></html>");
  // A module of the engine's name in the current folder is never imported.
  folder.Write("weasyprint.py", "raise SystemExit(7)\n");
  const std::string scratch = folder / "tmp";
  fs::create_directories(scratch);
  const ScopedEnv tmpdir("TMPDIR", scratch);
  const std::string before = fs::current_path().string();
  fs::current_path(folder.Path());
  AVConversionStatus status = kAVConversionFailed;
  PDDoc made = nullptr;
  try {
    made = Convert(html, status);
  } catch (const HostError& e) {
    ADD_FAILURE() << e.what();
  }
  fs::current_path(before);
  ASSERT_EQ(status, kAVConversionSuccess);
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(listener.Called());
  {
    Doc converted(made);
    EXPECT_EQ(impl::PDDocGetNumPages(converted), 1);
    const std::string out = folder / "out.pdf";
    SaveDoc(converted, out);
    EXPECT_TRUE(PassesQpdfCheck(out));
    int st = 0;
    EXPECT_NE(RunCommand("pdftotext -q " + Quote(out) + " -", st, false).find("Converted & kept"),
              std::string::npos);
    // The relative address is resolved against the file's own, so the placeholder ends it.
    const std::string raw = Uncompressed(out);
    EXPECT_GE(Count(raw, "/URI (file://" + folder.Path() + "/aaaa12)"), 1u) << raw.substr(0, 4000);
    EXPECT_GE(Count(raw, "/URI (https://example.com/x)"), 1u);
  }
  // The engine's output goes with the document.
  EXPECT_TRUE(fs::is_empty(scratch));
}

}  // namespace html_converter_test
