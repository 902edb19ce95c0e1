// The window layer with a desktop lent (a stand-in here for the GTK view's): the clipboard's
// text is the display's both ways, and the print dialog is the desktop's, its job sent to the
// printer once the printer context wrote it, or dropped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <platform/Clipboard.h>
#include <platform/CommonDialogs.h>
#include <platform/Desktop.h>
#include <platform/GdiPrint.h>
#include <platform/GlobalMemory.h>
#include <platform/Unicode.h>

namespace desktop_test {

class FakeDesktop final : public qs::platform::Desktop {
 public:
  bool OwnsClipboard() override { return owns; }
  bool ClipboardHasText() override { return !elsewhere.empty(); }
  bool ReadClipboardText(std::string& text) override {
    ++reads;
    text = elsewhere;
    return !elsewhere.empty();
  }
  void WriteClipboardText(const std::string& text) override {
    written.push_back(text);
    owns = true;
  }
  bool Open(const std::string& target, std::string&) override {
    opened.push_back(target);
    return true;
  }
  bool ChoosePrinter(PRINTDLGW& request, qs::platform::DesktopPrintJob& job) override {
    if (!choose) return false;
    request.Flags |= PD_PAGENUMS;
    request.nFromPage = 2;
    request.nToPage = 3;
    job.output = output;
    job.printer = this;
    job.paperWidth = 2100;
    job.paperLength = 2970;
    return true;
  }
  bool SendPrintJob(qs::platform::DesktopPrintJob& job, std::string& failure) override {
    sent.push_back(job.output);
    failure = refuse;
    return refuse.empty();
  }
  void DropPrintJob(qs::platform::DesktopPrintJob& job) override { dropped.push_back(job.output); }

  bool owns = true;
  std::string elsewhere;  // what another program put on the display's clipboard
  int reads = 0;
  std::vector<std::string> written, opened, sent, dropped;
  bool choose = true;
  std::string output, refuse;
};

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    qs::platform::ResetCommonDialogs();
    qs::platform::SetDesktop(&desktop);
  }
  void TearDown() override {
    qs::platform::SetCommonDialogsOnScreen(false);
    qs::platform::SetDesktop(nullptr);
  }
  FakeDesktop desktop;
};

std::u16string WideText(UINT format) {
  HGLOBAL block = GetClipboardData(format);
  if (block == nullptr) return u"<none>";
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  std::u16string text;
  if (format == CF_TEXT) {
    text = qs::platform::Utf8ToUtf16(bytes);
  } else {
    for (const auto* unit = reinterpret_cast<const char16_t*>(bytes); *unit != 0; ++unit)
      text += *unit;
  }
  GlobalUnlock(block);
  return text;
}

TEST_F(Desktop, ClipboardTextGoesToTheDisplayAndComesFromOtherPrograms) {
  // Set here: offered to other programs once, at the close, as UTF-8.
  const std::u16string mine = u"Zoë\t(b)(6)\r\n日本";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (mine.size() + 1) * 2);
  std::memcpy(GlobalLock(block), mine.c_str(), (mine.size() + 1) * 2);
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_NE(nullptr, SetClipboardData(CF_UNICODETEXT, block));
  EXPECT_TRUE(desktop.written.empty());
  ASSERT_TRUE(CloseClipboard());
  ASSERT_EQ(1u, desktop.written.size());
  EXPECT_EQ(qs::platform::Utf16ToUtf8(mine), desktop.written[0]);
  // Read back while the display holds our own text: the process's clipboard answers.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(mine, WideText(CF_UNICODETEXT));
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(0, desktop.reads);
  EXPECT_EQ(1u, desktop.written.size());  // nothing set, nothing offered again

  // Another program copies: its text is found in both formats (read once per opening).
  desktop.owns = false;
  desktop.elsewhere = "Åsa, ß 😀";
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(u"Åsa, ß 😀", WideText(CF_UNICODETEXT));
  EXPECT_EQ(u"Åsa, ß 😀", WideText(CF_TEXT));
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(1, desktop.reads);
  EXPECT_EQ(nullptr, GetClipboardOwner());

  // The other program's clipboard holds no text: nothing is offered.
  desktop.elsewhere.clear();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(nullptr, GetClipboardData(CF_UNICODETEXT));
  ASSERT_TRUE(CloseClipboard());
}

TEST_F(Desktop, ThePrintDialogIsTheDesktopsAndItsJobReachesThePrinter) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qs-desktop-print-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  desktop.output = (folder / "job.pdf").string();
  const auto print = [&](bool draw) {
    PRINTDLGW request{};
    request.lStructSize = sizeof request;
    request.Flags = PD_ALLPAGES | PD_RETURNDC;
    if (!PrintDlgW(&request)) return std::string("cancelled");
    EXPECT_EQ(2, request.nFromPage);
    EXPECT_EQ(3, request.nToPage);
    // The paper chosen (A4) is the context's.
    EXPECT_NEAR(GetDeviceCaps(request.hDC, HORZRES), 210 / 25.4 * 600, 2);
    const DOCINFOA info{sizeof(DOCINFOA), "job", nullptr, nullptr, 0};
    EXPECT_GT(StartDocA(request.hDC, &info), 0);
    if (draw) {
      StartPage(request.hDC);
      EndPage(request.hDC);
    }
    const bool written = draw ? EndDoc(request.hDC) > 0 : (AbortDoc(request.hDC), false);
    std::string failure;
    const bool finished = qs::platform::FinishPrintJob(request.hDC, written, failure);
    DeleteDC(request.hDC);
    return std::string(finished ? "finished" : "failed: " + failure);
  };
  // Nobody may be asked (a script's run): the dialog is cancelled, never shown.
  EXPECT_EQ("cancelled", print(true));
  EXPECT_TRUE(desktop.sent.empty() && desktop.dropped.empty());
  qs::platform::SetCommonDialogsOnScreen(true);
  EXPECT_EQ("finished", print(true));
  EXPECT_EQ(std::vector<std::string>{desktop.output}, desktop.sent);
  EXPECT_TRUE(std::filesystem::exists(desktop.output));
  // A job aborted is dropped, never sent.
  EXPECT_EQ("finished", print(false));
  EXPECT_EQ(std::vector<std::string>{desktop.output}, desktop.dropped);
  EXPECT_EQ(1u, desktop.sent.size());
  // The printer refuses: the caller hears why.
  desktop.refuse = "the printer is out of paper";
  EXPECT_EQ("failed: the printer is out of paper", print(true));
  // Cancelled in the dialog; and a script's answer still comes before the desktop.
  desktop.choose = false;
  EXPECT_EQ("cancelled", print(true));
  qs::platform::ScriptCommonDialog(qs::platform::CommonDialogKind::kPrint, std::nullopt);
  desktop.choose = true;
  PRINTDLGW request{};
  request.lStructSize = sizeof request;
  request.Flags = PD_RETURNDC;
  EXPECT_FALSE(PrintDlgW(&request));
  std::filesystem::remove_all(folder);
}

}  // namespace desktop_test
