// The batch framework: handlers and commands with their cabinets, and a sequence run on one
// document (opened once, lent to every command in order, saved once, or not at all when a
// command fails, closes the document or the run is cancelled).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "batch/Commands.h"
#include "batch/Sequence.h"
#include "runtime/Interrupt.h"

namespace batch_framework_test {

using namespace qs::test::pdf;
namespace batch = qs::host::batch;

// What the test commands do in Work, by the command's name. Progress reports ten steps and
// the user asks to stop before the third; StopAfter finishes its work after the user asked.
enum class Behaviour { Stamp, Fail, CloseDocument, Raise, Progress, StopAfter };

struct TestHandler {
  AVCommandHandlerRec record{};
  Behaviour behaviour = Behaviour::Stamp;
};

std::vector<PDDoc> gDocsSeen;
std::vector<std::string> gTrail;
int gInitialized = 0;

TestHandler& HandlerOf(AVCommand cmd);

std::string NameOf(AVCommand cmd) { return impl::ASAtomGetString(impl::AVCommandGetName(cmd)); }

ASBool Initialize(AVCommandHandler) {
  ++gInitialized;
  return true;
}

AVCommandStatus Work(AVCommand cmd) {
  PDDoc doc = impl::AVCommandGetPDDoc(cmd);
  gDocsSeen.push_back(doc);
  gTrail.push_back(NameOf(cmd));
  switch (HandlerOf(cmd).behaviour) {
    case Behaviour::Stamp: {
      // Each command adds its name to the document's subject, so the output shows the order.
      char buffer[256] = {};
      const ASInt32 n = impl::PDDocGetInfo(doc, "Subject", buffer, sizeof buffer - 1);
      std::string subject(buffer, n > 0 ? static_cast<size_t>(n) : 0);
      subject += "[" + NameOf(cmd) + "]";
      impl::PDDocSetInfo(doc, "Subject", subject.c_str(), static_cast<ASInt32>(subject.size()));
      if (AVCommandReportProc report = impl::AVCommandGetReportProc(cmd)) {
        ASText note =
            impl::ASTextFromEncoded("stamped", impl::ASScriptToHostEncoding(kASRomanScript));
        report(kASReportNote, 0, note, nullptr, nullptr, cmd);
        impl::ASTextDestroy(note);
      }
      return kAVCommandDone;
    }
    case Behaviour::Fail: {
      ASText why = impl::ASTextFromEncoded("the pass found a page it cannot read",
                                           impl::ASScriptToHostEncoding(kASRomanScript));
      impl::AVCommandGetReportProc(cmd)(kASReportError, kASErrGeneral, why, nullptr, nullptr, cmd);
      impl::ASTextDestroy(why);
      return kAVCommandInError;
    }
    case Behaviour::CloseDocument:
      impl::PDDocClose(doc);
      return kAVCommandDone;
    case Behaviour::Raise:
      qs::host::Raise(kASErrUnsupported, "the pass is not there");
    case Behaviour::Progress: {
      ASProgressMonitor monitor = impl::AVCommandGetProgressMonitor(cmd);
      for (int step = 1; step <= 10; ++step) {
        if (step == 3) qs::host::RequestInterrupt();
        monitor->setCurrValue(step, cmd);
        gTrail.push_back("step " + std::to_string(step));
      }
      return kAVCommandDone;
    }
    case Behaviour::StopAfter:
      qs::host::RequestInterrupt();
      return kAVCommandDone;
  }
  return kAVCommandDone;
}

TestHandler gStamp, gStamp2, gFail, gClose, gRaise, gProgress, gStopAfter;

TestHandler& HandlerOf(AVCommand cmd) {
  const std::string name = NameOf(cmd);
  if (name == "Test:Stamp2") return gStamp2;
  if (name == "Test:Fail") return gFail;
  if (name == "Test:Close") return gClose;
  if (name == "Test:Raise") return gRaise;
  if (name == "Test:Progress") return gProgress;
  if (name == "Test:StopAfter") return gStopAfter;
  return gStamp;
}

class BatchFramework : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::pair<TestHandler*, Behaviour> all[] = {
        {&gStamp, Behaviour::Stamp},        {&gStamp2, Behaviour::Stamp},
        {&gFail, Behaviour::Fail},          {&gClose, Behaviour::CloseDocument},
        {&gRaise, Behaviour::Raise},        {&gProgress, Behaviour::Progress},
        {&gStopAfter, Behaviour::StopAfter}};
    const char* names[] = {"Test:Stamp", "Test:Stamp2",   "Test:Fail",     "Test:Close",
                           "Test:Raise", "Test:Progress", "Test:StopAfter"};
    for (size_t i = 0; i < std::size(names); ++i) {
      all[i].first->behaviour = all[i].second;
      all[i].first->record.size = sizeof(AVCommandHandlerRec);
      all[i].first->record.Initialize = &Initialize;
      all[i].first->record.Work = &Work;
      impl::AVAppRegisterCommandHandler(impl::ASAtomFromString(names[i]), &all[i].first->record);
    }
  }
  void SetUp() override {
    gDocsSeen.clear();
    gTrail.clear();
  }
  void TearDown() override { qs::host::ClearInterrupt(); }

  batch::CommandPtr Make(const char* name) {
    return batch::CommandPtr(impl::AVCommandNew(impl::ASAtomFromString(name)));
  }

  batch::RunReport Run(std::vector<const char*> names, const std::string& input,
                       const std::string& output,
                       const volatile std::sig_atomic_t* cancel = nullptr,
                       const char* password = nullptr) {
    std::vector<batch::CommandPtr> owned;
    std::vector<AVCommand> commands;
    for (const char* name : names) {
      owned.push_back(Make(name));
      commands.push_back(owned.back().get());
    }
    return batch::RunSequence(commands, {input, output, password}, nullptr, cancel);
  }

  static std::string Subject(const std::string& path) {
    Doc doc(OpenDoc(path));
    char buffer[256] = {};
    const ASInt32 n = impl::PDDocGetInfo(doc.get(), "Subject", buffer, sizeof buffer - 1);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  }

  TempFolder temp_;
};

TEST_F(BatchFramework, HandlersAreInitialisedOnceAndCommandsKeepTheirCabinets) {
  EXPECT_EQ(gInitialized, 7);
  batch::CommandPtr a = Make("Test:Stamp");
  batch::CommandPtr b = Make("Test:Stamp");
  // Without a SetParams entry the host keeps a copy of what it is given, per command.
  qs::host::cab::CabPtr params(impl::ASCabNew());
  impl::ASCabPutInt(params.get(), "OverlapMethod", 2);
  EXPECT_EQ(impl::AVCommandSetParams(a.get(), params.get()), kAVCommandReady);
  impl::ASCabPutInt(params.get(), "OverlapMethod", 3);
  qs::host::cab::CabPtr read(impl::ASCabNew());
  impl::AVCommandGetParams(a.get(), read.get());
  EXPECT_EQ(impl::ASCabGetInt(read.get(), "OverlapMethod", 0), 2);
  impl::AVCommandGetParams(b.get(), read.get());
  EXPECT_EQ(impl::ASCabNumEntries(read.get()), 0);
  // A cabinet put on a command is the command's; null takes it away.
  EXPECT_EQ(impl::AVCommandGetCab(a.get(), "CommandState", false), nullptr);
  ASCab state = impl::AVCommandGetCab(a.get(), "CommandState", true);
  EXPECT_EQ(impl::AVCommandGetCab(a.get(), "CommandState", false), state);
  impl::AVCommandPutCab(a.get(), "CommandState", nullptr);
  EXPECT_EQ(impl::AVCommandGetCab(a.get(), "CommandState", false), nullptr);
  // A destroyed command is no longer a command.
  AVCommand gone = b.release();
  impl::AVCommandDestroy(gone);
  EXPECT_EQ(ErrorOf([&] { impl::AVCommandGetStatus(gone); }), kASErrBadParameter);
}

TEST_F(BatchFramework, TheDocumentIsOpenedOnceLentToEachCommandInOrderAndSavedOnce) {
  const std::string out = temp_ / "out.pdf";
  const batch::RunReport report = Run({"Test:Stamp", "Test:Stamp2"}, Fixture("pages.pdf"), out);
  ASSERT_TRUE(report.succeeded) << report.reason;
  EXPECT_EQ(gTrail, (std::vector<std::string>{"Test:Stamp", "Test:Stamp2"}));
  ASSERT_EQ(gDocsSeen.size(), 2u);
  EXPECT_EQ(gDocsSeen[0], gDocsSeen[1]);
  EXPECT_EQ(report.notes, (std::vector<std::string>{"stamped", "stamped"}));
  EXPECT_EQ(Subject(out), "[Test:Stamp][Test:Stamp2]");
  EXPECT_TRUE(PassesQpdfCheck(out));
  EXPECT_EQ(Subject(Fixture("pages.pdf")), "");
}

TEST_F(BatchFramework, AFailedCommandStopsTheSequenceAndNothingIsWritten) {
  struct Case {
    std::vector<const char*> commands;
    std::string reason;  // a part of the reason
    std::vector<std::string> trail;
  };
  const Case cases[] = {
      {{"Test:Stamp", "Test:Fail", "Test:Stamp2"},
       "the pass found a page it cannot read",
       {"Test:Stamp", "Test:Fail"}},
      {{"Test:Raise", "Test:Stamp"}, "the pass is not there", {"Test:Raise"}},
      {{"Test:Close", "Test:Stamp"}, "closed the document it was given", {"Test:Close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands.front());
    gTrail.clear();
    const std::string out = temp_ / "out.pdf";
    const batch::RunReport report = Run(c.commands, Fixture("pages.pdf"), out);
    EXPECT_FALSE(report.succeeded);
    EXPECT_NE(report.reason.find(c.reason), std::string::npos) << report.reason;
    EXPECT_EQ(gTrail, c.trail);
    EXPECT_FALSE(fs::exists(out));
  }
  // The commands are ready again for the next document.
  const batch::RunReport again = Run({"Test:Stamp"}, Fixture("pages.pdf"), temp_ / "next.pdf");
  EXPECT_TRUE(again.succeeded) << again.reason;
}

TEST_F(BatchFramework, InputsThatCannotBeOpenedAndOutputsThatCannotBeWrittenFail) {
  struct Case {
    std::string input;
    std::string output;
    const char* password;
    std::string reason;
  };
  const std::string blocker = temp_.Write("file.txt", "x");
  const Case cases[] = {
      {Fixture("not-a-pdf.pdf"), temp_ / "a.pdf", nullptr, "cannot open"},
      {temp_ / "missing.pdf", temp_ / "b.pdf", nullptr, "cannot open"},
      {Fixture("encrypted-password.pdf"), temp_ / "c.pdf", nullptr, "--password"},
      {Fixture("pages.pdf"), blocker + "/d.pdf", nullptr, "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const batch::RunReport report = Run({"Test:Stamp"}, c.input, c.output, nullptr, c.password);
    EXPECT_FALSE(report.succeeded);
    EXPECT_NE(report.reason.find(c.reason), std::string::npos) << report.reason;
    EXPECT_FALSE(fs::exists(c.output));
  }
  const batch::RunReport opened = Run({"Test:Stamp"}, Fixture("encrypted-password.pdf"),
                                      temp_ / "e.pdf", nullptr, "user-secret");
  EXPECT_TRUE(opened.succeeded) << opened.reason;
}

TEST_F(BatchFramework, ACancelledRunWritesNothing) {
  volatile std::sig_atomic_t cancel = 1;
  const std::string out = temp_ / "out.pdf";
  const batch::RunReport report = Run({"Test:Stamp"}, Fixture("pages.pdf"), out, &cancel);
  EXPECT_FALSE(report.succeeded);
  EXPECT_TRUE(report.cancelled);
  EXPECT_TRUE(gTrail.empty());
  EXPECT_FALSE(fs::exists(out));
}

// The user's request to stop (SIGINT or SIGTERM at the command line): the host's cancel test
// answers it, a command's next progress step fails the command as cancelled, and a request
// made after the last command, or while the document is being written, still keeps the
// output from being put in place.
TEST_F(BatchFramework, TheUsersRequestToStopCancelsTheRunAndNothingIsWritten) {
  void* data = nullptr;
  const ASCancelProc cancel = impl::AVAppGetCancelProc(&data);
  ASSERT_NE(cancel, nullptr);
  EXPECT_FALSE(cancel(data));
  qs::host::RequestInterrupt();
  EXPECT_TRUE(cancel(data));
  qs::host::ClearInterrupt();

  const struct {
    std::vector<const char*> commands;
    std::vector<std::string> trail;
  } cases[] = {
      {{"Test:Progress", "Test:Stamp"}, {"Test:Progress", "step 1", "step 2"}},
      {{"Test:Stamp", "Test:StopAfter"}, {"Test:Stamp", "Test:StopAfter"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands.front());
    gTrail.clear();
    const std::string out = temp_ / "out.pdf";
    const batch::RunReport report = Run(c.commands, Fixture("pages.pdf"), out);
    qs::host::ClearInterrupt();
    EXPECT_FALSE(report.succeeded);
    EXPECT_TRUE(report.cancelled) << report.reason;
    EXPECT_EQ(gTrail, c.trail);
    EXPECT_TRUE(fs::is_empty(temp_.Path()));
  }

  // The request arrives while the document is written: it is not put in place.
  Doc doc(OpenDoc(Fixture("pages.pdf")));
  qs::host::RequestInterrupt();
  ASPathName name = qs::host::NewPathName(temp_ / "saved.pdf");
  EXPECT_EQ(ErrorOf([&] { impl::PDDocSave(doc.get(), PDSaveFull | PDSaveCopy, name, nullptr); }),
            kASErrCancelled);
  impl::ASFileSysReleasePath(nullptr, name);
  EXPECT_TRUE(fs::is_empty(temp_.Path()));
}

}  // namespace batch_framework_test
