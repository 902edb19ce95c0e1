// Printing without a dialog while a desktop is lent (a stand-in here): the pages a command
// asks for wait until it is over, then one print dialog takes them all to one job; what
// could not be printed is said in an alert.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <host/HostCalls.h>
#include <host/HostTestHooks.h>
#include <platform/CommonDialogs.h>
#include <platform/Desktop.h>
#include <platform/Window.h>

#include "HostPathTestSupport.h"

namespace host_desktop_print_test {

class PrinterStandIn final : public qs::platform::Desktop {
 public:
  bool OwnsClipboard() override { return true; }
  bool ClipboardHasText() override { return false; }
  bool ReadClipboardText(std::string&) override { return false; }
  void WriteClipboardText(const std::string&) override {}
  bool Open(const std::string&, std::string&) override { return false; }
  bool ChoosePrinter(PRINTDLGW&, qs::platform::DesktopPrintJob& job) override {
    ++dialogs;
    job.output = output;
    job.printer = this;
    return true;
  }
  bool SendPrintJob(qs::platform::DesktopPrintJob& job, std::string& failure) override {
    int status = 0;
    sent.push_back(qs::test::RunCommand("pdfinfo " + qs::test::Quote(job.output), status));
    failure = refuse;
    return refuse.empty();
  }
  void DropPrintJob(qs::platform::DesktopPrintJob&) override {}

  std::string output, refuse;
  int dialogs = 0;
  std::vector<std::string> sent;  // pdfinfo of each job sent
};

class HostDesktopPrintTest : public qs::test::HostPathTest {
 protected:
  void SetUp() override {
    qs::test::HostPathTest::SetUp();
    printer.output = Path("job.pdf");
    qs::platform::SetDesktop(&printer);
    // A person at the screen, who is shown the print dialog.
    qs::platform::SetCommonDialogsOnScreen(true);
    qs::host::ClearRecordedAlerts();
  }
  void TearDown() override {
    qs::platform::SetCommonDialogsOnScreen(false);
    qs::platform::SetDesktop(nullptr);
    while (AVDoc open = AVAppGetActiveDoc()) AVDocClose(open, true);
    qs::host::TakeRecordedPrints();
    qs::test::HostPathTest::TearDown();
  }
  // Asks for each page alone, as "Print Redacted Pages" does, then lets the loop run.
  void PrintEach(AVDoc view, const std::vector<ASInt32>& pages) {
    for (const ASInt32 page : pages) {
      AVDocPrintParamsRec params{};
      params.size = sizeof params;
      params.firstPage = page;
      params.lastPage = page;
      AVDocPrintPagesWithParams(view, &params);
    }
    EXPECT_EQ(0, printer.dialogs);  // nothing until the command is over
    for (int i = 0; i < 100 && printer.dialogs == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      qs::platform::PumpWaitingMessages();
    }
  }
  PrinterStandIn printer;
};

TEST_F(HostDesktopPrintTest, PagesAskedOneByOnePrintInOneJobThroughOneDialog) {
  qs::test::HostDoc doc(qs::test::OpenPdf(qs::test::CommonFixture("pages3.pdf")));
  AVDoc view = AVDocOpenFromPDDoc(doc.Get(), nullptr);
  PrintEach(view, {2, 0});
  EXPECT_EQ(1, printer.dialogs);
  ASSERT_EQ(1u, printer.sent.size());
  EXPECT_NE(std::string::npos, printer.sent[0].find("Pages:           2\n")) << printer.sent[0];
  const auto prints = qs::host::TakeRecordedPrints();
  ASSERT_EQ(1u, prints.size());
  EXPECT_TRUE(prints[0].printed);
  // Where the pages went is said.
  ASSERT_EQ(1u, qs::host::RecordedAlerts().size());
  EXPECT_EQ(qs::host::RecordedAlerts()[0].text, "Sent 2 pages to the printer");
  qs::host::ClearRecordedAlerts();

  // The printer refuses the job: the person hears why.
  printer.refuse = "the printer is offline";
  printer.dialogs = 0;
  PrintEach(view, {1});
  ASSERT_EQ(1u, qs::host::RecordedAlerts().size());
  EXPECT_NE(std::string::npos,
            qs::host::RecordedAlerts()[0].text.find("Nothing was printed: the printer is offline"))
      << qs::host::RecordedAlerts()[0].text;
  EXPECT_FALSE(qs::host::TakeRecordedPrints().at(0).printed);
}

}  // namespace host_desktop_print_test
