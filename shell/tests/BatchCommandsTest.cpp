// The nine batch commands over the host's batch framework: their properties, the template
// command's parameter check, what a pass's failure does to the sequence, and the document a
// command is lent.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <engine/MarkupDictionaryWords.h>
#include <engine/RedactingDictionary.h>
#include <host/HostTestHooks.h>
#include <platform/CommonDialogs.h>
#include <platform/Controls.h>
#include <platform/Dialog.h>
#include <platform/Unicode.h>
#include <resources/DialogIds.h>
#include <shell/BatchCommands.h>
#include <shell/Preferences.h>
#include <shell/QuillshadeApp.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace batch_commands_test {

namespace fs = std::filesystem;

// Runs the nine batch commands against replaced passes, so the tests check the command layer and
// not the redaction itself. The fixture swaps the entries of the shared pass table for fakes. A
// test picks the outcome in a global, starts a command through the host's sequence runner or by
// calling the command object directly, and then reads what the fakes recorded. The table and the
// recording globals are shared by the tests, so the fixture restores the table after each test,
// and a recorded value counts only once a pass has run in that test.
struct CommandName {
  const char* name;
  const char* title;
};
// Host name and expected title of each command. Several tests loop over this table, and the
// failure test's total of 18 pass runs depends on its nine rows.
const CommandName kCommands[] = {
    {"KRVN_Quillshade_RedactDocumentCommand", "Redact Document"},
    {"KRVN_Quillshade_MarkupAllImagesCommand", "Mark Up All Images"},
    {"KRVN_Quillshade_MarkupAllTextCommand", "Mark Up All Text"},
    {"KRVN_Quillshade_MarkupWithTemplateCommand", "Mark Up Text With Template"},
    {"KRVN_Quillshade_MarkupFromDictionaryCommand", "Mark Up Text From Dictionary"},
    {"KRVN_Quillshade_MarkupPatternsCommand", "Mark Up Text Patterns"},
    {"KRVN_Quillshade_RemoveMarkupCommand", "Remove Annotations"},
    {"KRVN_Quillshade_RemoveAllAttachments", "Remove All Attachments"},
    {"KRVN_Quillshade_ConvertToImageCommand", "Convert Page Content To Image"},
};

// The description of the named command, for a command object of the test's own.
const CBatchCommandDescription& Described(const char* name) {
  // The result is returned as a reference, which cannot stand for a missing entry, so an unknown
  // name throws and the test fails at the lookup.
  const CBatchCommandDescription* found = FindBatchCommand(name);
  if (found == nullptr) throw std::logic_error(std::string("no batch command ") + name);
  return *found;
}

std::string PagesPdf() { return std::string(QS_SOURCE_DIR) + "/host/tests/data/pages.pdf"; }

// The fixture opened by the host (one reference, the caller's).
PDDoc OpenPages() {
  // The host opens files through a path object, which this function creates for the one call and
  // releases itself once the document is open.
  ASPathName name = ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"),
                                            PagesPdf().c_str(), nullptr);
  PDDoc doc = PDDocOpen(name, ASGetDefaultFileSys(), nullptr, true);
  ASFileSysReleasePath(ASGetDefaultFileSys(), name);
  return doc;
}

// A host command of the name, destroyed at the end of the scope.
struct Command {
  // The destructor destroys the host command, so keep this as a named local and do not copy it:
  // two copies would destroy the same command twice.
  explicit Command(const char* name) : cmd(AVCommandNew(ASAtomFromString(name))) {}
  ~Command() { AVCommandDestroy(cmd); }
  AVCommand cmd;
};

// An absent key reads as an empty string, which matches none of the expected titles, so a missing
// property fails the comparison.
CString TextProp(ASConstCab props, const char* key) {
  CString value;
  return CabGetString(value, key, props, "");
}

// What the replaced passes do, and what they saw.
enum class PassOutcome { Completes, Fails, Raises };
// Set by a test before it runs a command. SetUp puts back only this and the run count; the other
// recorded values keep what the last pass left until another pass overwrites them.
PassOutcome gOutcome = PassOutcome::Completes;
int gPassRuns = 0;
bool gScriptsArmed = true;
// The colours of the record the last pass was given: marks, box outline, box fill, codes.
std::vector<CColorValue> gColours;

// Both sides of a colour comparison are built here, so equal positions hold the same setting. A
// colour added here joins every comparison.
std::vector<CColorValue> ColoursOf(const CRedactingSettings& settings) {
  return {settings.Color, settings.StrokeBoxesColor, settings.FillBoxesColor,
          settings.WatermarkText.FillColor};
}
// The text switch comes first and the images switch second, as the dictionary pass receives them.
std::pair<bool, bool> gDictionarySwitches;

// Shared body of the fake passes. It records the run before it acts on the outcome, so a pass that
// raises is still counted and its settings can still be examined.
bool Outcome(CRedactingSettings& settings, CBatchPassCounts& counts) {
  ++gPassRuns;
  gScriptsArmed = settings.AreScriptsArmed();
  gColours = ColoursOf(settings);
  // Stands for a pass that ends in a host error instead of returning false. Its text must reach
  // the sequence's failure reason.
  if (gOutcome == PassOutcome::Raises) throw HostError(kASErrUnsupported, "the pass gave up");
  // The counts and the warning are filled in even when the outcome is Fails, so a test can show
  // that a failed document's summary is dropped although there was something to report.
  counts.MarksAdded = 3;
  counts.MarksTakenFromFile = 1;
  counts.CharactersRedacted = 12;
  counts.Warnings = {"still in: outline title 'Statement of L. Sauvage'"};
  return gOutcome == PassOutcome::Completes;
}
bool FakePass(CRedactingSettings& s, CAcrobatDoc&, CBatchPassCounts& c) { return Outcome(s, c); }
bool FakeDictionaryPass(CRedactingSettings& s, CAcrobatDoc&, bool text, bool images,
                        CBatchPassCounts& c) {
  // The switches are the one thing that separates the images command from the dictionary command,
  // since both go through this pass.
  gDictionarySwitches = {text, images};
  return Outcome(s, c);
}
// The problem text is written whether or not the file exists; the return value alone says if the
// template can be used. An existing file of any kind passes, which lets the tests offer the sample
// PDF as a template.
bool FakeTemplateInfo(const CString& path, CString& problem) {
  problem = "The markup template " + path + " does not exist.";
  return fs::exists(path);
}
bool FakeTemplatePass(CRedactingSettings& s, CAcrobatDoc&, const CString&, CBatchPassCounts& c) {
  return Outcome(s, c);
}

// Holds the replaced pass table for the length of one test. A test may put its own function into
// the table after SetUp, because TearDown writes the whole saved copy back.
class BatchCommands : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    // The copy must be taken before the first replacement below, or TearDown would restore the
    // fakes.
    saved_ = BatchPassTable();
    CBatchPassTable& table = BatchPassTable();
    // These six entries share one signature and one fake. With the dictionary entry, which serves
    // two commands, and the template entry they cover all nine commands.
    table.RedactDocument = table.MarkupAllText = table.MarkupTextPatterns =
        table.RemoveAnnotations = table.RemoveFileAttachments = table.ConvertContentToImage =
            &FakePass;
    table.MarkupDictionaryWords = &FakeDictionaryPass;
    table.ReadMarkupTemplateInfo = &FakeTemplateInfo;
    table.ApplyMarkupTemplate = &FakeTemplatePass;
    gOutcome = PassOutcome::Completes;
    gPassRuns = 0;
  }
  void TearDown() override { BatchPassTable() = saved_; }

  // Sets the command's parameters: the defaults with the given template path.
  void GiveTemplate(AVCommand cmd, const std::string& path) {
    // The ASSERT in this helper ends only the helper, not the test that called it. A path to a
    // file that does not exist is accepted here too, since the file is looked at when the command
    // runs.
    CabinetOwner params(ASCabNew());
    CabPutString(kTemplatePathKey, params.get(), path.c_str());
    ASSERT_EQ(AVCommandSetParams(cmd, params.get()), kAVCommandReady);
  }

  // A copy by value; a reference would change along with the table it is meant to restore.
  CBatchPassTable saved_;
  qs::test::TempFolder temp_;
};

TEST_F(BatchCommands, EachCommandAnswersItsTitlesAndOnlyRemoveAttachmentsShowsNoDialog) {
  for (const CommandName& c : kCommands) {
    SCOPED_TRACE(c.name);
    Command command(c.name);
    CabinetOwner props(ASCabNew());
    AVCommandGetProps(command.cmd, props.get());
    EXPECT_EQ(TextProp(props.get(), "Title"), c.title);
    EXPECT_EQ(TextProp(props.get(), "GenericTitle"), c.title);
    EXPECT_EQ(TextProp(props.get(), "ScreenName"), c.title);
    EXPECT_EQ(TextProp(props.get(), "GroupTitle"), "Quillshade Plug-in");
    // The default is false, so the key has to be present and true to pass.
    EXPECT_TRUE(ASCabGetBool(props.get(), "CanBatch", false));
    EXPECT_TRUE(ASCabGetBool(props.get(), "CanDescribeParams", false));
    const bool attachments = std::string(c.name) == "KRVN_Quillshade_RemoveAllAttachments";
    // The default equals the expected answer, so an absent key is accepted and only a stored
    // opposite value fails.
    EXPECT_EQ(ASCabGetBool(props.get(), "CanShowDialog", !attachments), !attachments);
    // A cabinet that names the keys it wants gets only those.
    CabinetOwner wanted(ASCabNew());
    ASCabPutNull(wanted.get(), "Title");
    AVCommandGetProps(command.cmd, wanted.get());
    EXPECT_EQ(ASCabNumEntries(wanted.get()), 1);
  }
}

TEST_F(BatchCommands, TheTemplateCommandRejectsParametersWithoutATemplatePath) {
  Command command("KRVN_Quillshade_MarkupWithTemplateCommand");
  CabinetOwner params(ASCabNew());
  // The defaults that Created hands over name no template: nothing is stored.
  AVCommandGetParams(command.cmd, params.get());
  EXPECT_EQ(ASCabNumEntries(params.get()), 0);
  CabinetOwner settings(ASCabNew());
  // A value that can be recognised later: it must be missing after the rejected calls and read
  // back as 2 after the accepted one.
  ASCabPutInt(settings.get(), "OverlapMethod", 2);
  EXPECT_EQ(AVCommandSetParams(command.cmd, settings.get()), kAVCommandInError);
  // An empty path is refused just like an absent one.
  CabPutString(kTemplatePathKey, settings.get(), "");
  EXPECT_EQ(AVCommandSetParams(command.cmd, settings.get()), kAVCommandInError);
  // A refused call must leave the stored parameters as they were, which here means empty.
  AVCommandGetParams(command.cmd, params.get());
  EXPECT_EQ(ASCabNumEntries(params.get()), 0);
  // With a path the parameters hold it, the given values and every other settings key.
  CabPutString(kTemplatePathKey, settings.get(), "/t/areas.qmt");
  EXPECT_EQ(AVCommandSetParams(command.cmd, settings.get()), kAVCommandReady);
  AVCommandGetParams(command.cmd, params.get());
  CString path;
  EXPECT_EQ(CabGetString(path, kTemplatePathKey, params.get(), ""), "/t/areas.qmt");
  EXPECT_EQ(ASCabGetInt(params.get(), "OverlapMethod", 0), 2);
  // Neither this key nor the next was given above, so their presence shows that the command
  // completes the cabinet with the remaining settings.
  EXPECT_TRUE(ASCabKnown(params.get(), "PatternMatchingSettings"));
  EXPECT_TRUE(ASCabKnown(params.get(), "RedactingChar"));
}

TEST_F(BatchCommands, APassThatFailsFailsTheDocumentAndNothingIsWritten) {
  struct Case {
    PassOutcome outcome;
    const char* reason;
  };
  // A pass that returns false is reported with the system's general text, one that raises with the
  // text of its own error.
  const Case cases[] = {{PassOutcome::Fails, "Operation did not complete successfully."},
                        {PassOutcome::Raises, "the pass gave up"}};
  for (const CommandName& c : kCommands) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + k.reason);
      // A new command for each case, so no parameters or state carry over from the one before.
      Command command(c.name);
      // Only the template command has this word in its name. Without a path it would finish
      // without running its pass, and the run count below would fall short.
      if (std::string(c.name).find("Template") != std::string::npos)
        GiveTemplate(command.cmd, PagesPdf());
      gOutcome = k.outcome;
      const std::string out = temp_ / "out.pdf";
      const auto result = qs::host::RunBatchSequence({command.cmd}, PagesPdf(), out);
      EXPECT_FALSE(result.succeeded);
      EXPECT_NE(result.reason.find(k.reason), std::string::npos) << result.reason;
      EXPECT_NE(result.reason.find(c.title), std::string::npos) << result.reason;
      // The same output name is used in all the cases, so a file written by any one of them would
      // show up here.
      EXPECT_FALSE(fs::exists(out));
    }
  }
  // Nine commands with two outcomes each: every command reached its fake pass exactly once per
  // case.
  EXPECT_EQ(gPassRuns, 18);
}

// A document's passes are one summary: the counts of the whole sequence, once, and each run
// starts from nothing; then the passes' warnings, each once. A document whose pass failed
// gets none (its failure says why).
TEST_F(BatchCommands, ADocumentsPassesAreSummedInOneNote) {
  // Two different commands in one sequence, so the summary has to gather counts across command
  // objects.
  Command patterns("KRVN_Quillshade_MarkupPatternsCommand");
  Command redact("KRVN_Quillshade_RedactDocumentCommand");
  const std::string out = temp_ / "out.pdf";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const auto result = qs::host::RunBatchSequence({patterns.cmd, redact.cmd}, PagesPdf(), out);
    ASSERT_TRUE(result.succeeded) << result.reason;
    // Two passes per run, so 2 after the first run and 4 after the second.
    EXPECT_EQ(gPassRuns, 2 * run);
    // Each pass reports 3, 1 and 12, which makes 6, 2 and 24 for the two. The second run expects
    // the same figures; totals carried over would read 12, 4 and 48. Both passes give the same
    // warning, so it appears once.
    EXPECT_EQ(result.notes,
              (std::vector<std::string>{"marks added 6; marks taken from the file 2; characters "
                                        "redacted 24; images redacted 0; annotations redacted 0",
                                        "warning: still in: outline title 'Statement of L. "
                                        "Sauvage'"}));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  }
  gOutcome = PassOutcome::Fails;
  const auto failed = qs::host::RunBatchSequence({patterns.cmd, redact.cmd}, PagesPdf(), out);
  EXPECT_FALSE(failed.succeeded);
  EXPECT_TRUE(failed.notes.empty());
}

// The sequence hears what a failed pass could not do: the first reasons, each once, and how
// many more its log holds.
TEST_F(BatchCommands, AFailedPassSaysWhatItCouldNotDo) {
  BatchPassTable().RedactDocument = [](CRedactingSettings& settings, CAcrobatDoc&,
                                       CBatchPassCounts& counts) {
    // Six failures with five different texts, because page 2 comes twice. Three are quoted in the
    // reason, for pages 2, 3 and 4, and the other two are only counted.
    for (int page : {2, 2, 3, 4, 5, 6})
      settings.LogFailure("Page " + std::to_string(page) + ": it stays.");
    counts.LogFile = "/x/doc.htm";
    return false;
  };
  Command redact("KRVN_Quillshade_RedactDocumentCommand");
  const auto result = qs::host::RunBatchSequence({redact.cmd}, PagesPdf(), temp_ / "out.pdf");
  EXPECT_FALSE(result.succeeded);
  EXPECT_EQ(result.reason,
            "Redact Document failed: Operation did not complete successfully. Page 2: it stays. "
            "Page 3: it stays. Page 4: it stays. (2 more in the log /x/doc.htm)");
}

// A pass that succeeded with more warnings than a summary shows: the first ones, then how
// many more and where they are listed (or that no log lists them).
TEST_F(BatchCommands, ManyWarningsAreCountedBeyondTheFirst) {
  struct Case {
    const char* logFile;
    const char* last;
  };
  const Case cases[] = {{"/x/doc.htm", "warning: 5 more warnings in the log /x/doc.htm"},
                        {"",
                         "warning: 5 more warnings (write the log to see them: "
                         "SaveLogFile=true)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logFile);
    // The function put into the table captures nothing, so the current case's file name reaches it
    // through a static local, set again for each case.
    static const char* logFile = nullptr;
    logFile = c.logFile;
    BatchPassTable().RedactDocument = [](CRedactingSettings& settings, CAcrobatDoc&,
                                         CBatchPassCounts& counts) {
      // Twenty-five different warnings, then the first one again. The repeat must not raise the
      // count, or the last note would speak of 6 more and not 5.
      for (int place = 1; place <= 25; ++place)
        settings.LogWarning("still in: annotation contents on page " + std::to_string(place));
      settings.LogWarning("still in: annotation contents on page 1");
      counts.Warnings = settings.Log.GetWarnings();
      counts.LogFile = logFile;
      return true;
    };
    Command redact("KRVN_Quillshade_RedactDocumentCommand");
    const auto result = qs::host::RunBatchSequence({redact.cmd}, PagesPdf(), temp_ / "out.pdf");
    ASSERT_TRUE(result.succeeded) << result.reason;
    // One summary line, 20 warnings and one closing line make 22 notes, so the warnings sit at
    // positions 1 to 20 and the closing line at 21.
    ASSERT_EQ(result.notes.size(), 22u);
    EXPECT_EQ(result.notes[1], "warning: still in: annotation contents on page 1");
    EXPECT_EQ(result.notes[20], "warning: still in: annotation contents on page 20");
    EXPECT_EQ(result.notes[21], c.last);
  }
}

TEST_F(BatchCommands, ATemplateCommandWithAnUnreadableTemplateFailsAndOneWithNoPathPassesOn) {
  Command command("KRVN_Quillshade_MarkupWithTemplateCommand");
  // Setting the parameters succeeds although the file is missing; the failure is expected only
  // when the sequence runs.
  GiveTemplate(command.cmd, temp_ / "missing.qmt");
  const auto missing = qs::host::RunBatchSequence({command.cmd}, PagesPdf(), temp_ / "a.pdf");
  EXPECT_FALSE(missing.succeeded);
  // The reason says what is wrong with which template, after the system's own text.
  EXPECT_EQ(missing.reason,
            "Mark Up Text With Template failed: Operation did not complete successfully. The "
            "markup template " +
                (temp_ / "missing.qmt") + " does not exist.");
  EXPECT_FALSE(fs::exists(temp_ / "a.pdf"));
  // The template is checked before the pass, so the pass is not reached.
  EXPECT_EQ(gPassRuns, 0);
  // DoWork on parameters with an empty path marks nothing and finishes.
  CBatchPassCommand direct(Described("KRVN_Quillshade_MarkupWithTemplateCommand"));
  CabinetOwner params(ASCabNew());
  CabPutString(kTemplatePathKey, params.get(), "");
  PDDoc doc = OpenPages();
  EXPECT_EQ(direct.DoWork(command.cmd, doc, params.get(), nullptr), 1);
  EXPECT_EQ(gPassRuns, 0);
  PDDocClose(doc);
}

TEST_F(BatchCommands, TheDocumentIsNeverClosedByACommandWhateverThePassDid) {
  CBatchPassCommand redact(Described("KRVN_Quillshade_RedactDocumentCommand"));
  CBatchPassCommand images(Described("KRVN_Quillshade_MarkupAllImagesCommand"));
  CBatchPassCommand dictionary(Described("KRVN_Quillshade_MarkupFromDictionaryCommand"));
  CBatchPassCommand attachments(Described("KRVN_Quillshade_RemoveAllAttachments"));
  CBatchPassCommand* commands[] = {&redact, &images, &dictionary, &attachments};
  Command host("KRVN_Quillshade_RedactDocumentCommand");
  PDDoc doc = OpenPages();
  // Read after opening, as the number each command must leave unchanged whether its pass
  // completes, fails or raises.
  const ASUns32 refs = qs::host::HostDocReferenceCount(doc);
  for (PassOutcome outcome : {PassOutcome::Completes, PassOutcome::Fails, PassOutcome::Raises}) {
    gOutcome = outcome;
    for (CBatchPassCommand* command : commands) {
      // With the Raises outcome a host error may leave DoWork. It is caught here so that the
      // checks on the document still run.
      try {
        command->DoWork(host.cmd, doc, nullptr, nullptr);
      } catch (const HostError&) {
      }
      EXPECT_EQ(qs::host::HostDocReferenceCount(doc), refs);
      // Reading the page count shows that the document can still be used, beyond its reference
      // count being right.
      EXPECT_EQ(PDDocGetNumPages(doc), 4);
    }
  }
  PDDocClose(doc);
}

TEST_F(BatchCommands, TheImagesAndDictionaryCommandsRunOnePassWithItsSwitchesSwapped) {
  CBatchPassCommand images(Described("KRVN_Quillshade_MarkupAllImagesCommand"));
  CBatchPassCommand dictionary(Described("KRVN_Quillshade_MarkupFromDictionaryCommand"));
  // One host command serves both objects: the switches follow the description each object was
  // built from, not the name of the host command passed in.
  Command host("KRVN_Quillshade_MarkupAllImagesCommand");
  PDDoc doc = OpenPages();
  images.DoWork(host.cmd, doc, nullptr, nullptr);
  EXPECT_EQ(gDictionarySwitches, std::make_pair(false, true));
  dictionary.DoWork(host.cmd, doc, nullptr, nullptr);
  EXPECT_EQ(gDictionarySwitches, std::make_pair(true, false));
  PDDocClose(doc);
}

// A batch command's record starts as the application's settings do, not black (codes drawn
// black on black boxes): in its default parameters, and when the work finds no parameters.
TEST_F(BatchCommands, ABatchCommandsSettingsStartInTheApplicationsColours) {
  // The application's settings as a first start makes them (no last-used file yet).
  const CString savedFile = theApp.m_strSettingsFile;
  // Points the settings at a file that does not exist in the temporary folder, so the load
  // produces first-start values and not those of an earlier run. The real path is put back right
  // after the load, before any check can end the test.
  theApp.m_strSettingsFile = temp_ / "Quillshade.cfs";
  LoadLastSettings();
  theApp.m_strSettingsFile = savedFile;
  const std::vector<CColorValue> application = ColoursOf(CurrentSettings());
  const auto same = [](const std::vector<CColorValue>& a, const std::vector<CColorValue>& b) {
    // Checked first because the loop indexes both lists by the length of the first. It also makes
    // an empty record differ from a filled one.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!a[i].IsEqual(b[i])) return false;
    return true;
  };
  CRedactingSettings black;
  // If a plain record already had the application's colours, the comparisons below would pass
  // without proving anything.
  ASSERT_FALSE(same(application, ColoursOf(black)));
  for (const CommandName& c : kCommands) {
    SCOPED_TRACE(c.name);
    Command command(c.name);
    // The template command stores no parameters until it has a path, so without one there would be
    // no colours to read back.
    if (std::string(c.name).find("Template") != std::string::npos)
      GiveTemplate(command.cmd, PagesPdf());
    CabinetOwner params(ASCabNew());
    AVCommandGetParams(command.cmd, params.get());
    CRedactingSettings made;
    made.LoadFromCab(params.get());
    EXPECT_TRUE(same(ColoursOf(made), application));
  }
  CBatchPassCommand redact(Described("KRVN_Quillshade_RedactDocumentCommand"));
  Command host("KRVN_Quillshade_RedactDocumentCommand");
  PDDoc doc = OpenPages();
  // Emptied so that colours recorded by an earlier pass cannot satisfy the check below; DoWork has
  // to run a pass that fills them.
  gColours.clear();
  EXPECT_EQ(redact.DoWork(host.cmd, doc, nullptr, nullptr), 1);
  EXPECT_TRUE(same(gColours, application));
  PDDocClose(doc);
}

TEST_F(BatchCommands, ScriptsInABatchCommandsParametersAreNeverArmed) {
  CBatchPassCommand redact(Described("KRVN_Quillshade_RedactDocumentCommand"));
  Command host("KRVN_Quillshade_RedactDocumentCommand");
  CabinetOwner params(ASCabNew());
  // The parameters ask for a script before the pass and supply its text, yet the settings the pass
  // receives must report scripts as not armed.
  ASCabPutBool(params.get(), "ExecuteScriptBefore", true);
  CabPutText("ScriptBefore", params.get(), u"app.alert('x')");
  PDDoc doc = OpenPages();
  EXPECT_EQ(redact.DoWork(host.cmd, doc, params.get(), nullptr), 1);
  EXPECT_FALSE(gScriptsArmed);
  PDDocClose(doc);
}

TEST_F(BatchCommands, CancelWithoutWorkAnswersTheStatusAndLeavesNoRunState) {
  Command command("KRVN_Quillshade_RedactDocumentCommand");
  CBatchPassCommand probe(Described("KRVN_Quillshade_RedactDocumentCommand"));
  // No DoWork came before this, so Cancel has no run to end and must simply hand back the status
  // it was given.
  EXPECT_EQ(probe.Cancel(command.cmd, kAVCommandCanceled), kAVCommandCanceled);
  // The last argument tells the host not to create the cabinet, so the check does not itself
  // produce what it looks for.
  EXPECT_EQ(AVCommandGetCab(command.cmd, "CommandState", false), nullptr);
}

// A command's options dialog shows in batch form over the settings of its parameters, which
// change only when the user accepts it; the command without options answers at once.
TEST_F(BatchCommands, AnOptionsDialogChangesTheParametersOnlyWhenAccepted) {
  // One dictionary in the user's dictionary file, for the dictionary command's dialog.
  const CString savedDictionaries = GetUserDictionaryFile();
  {
    CabinetOwner file(ASCabNew());
    CRedactingDictionary dictionary;
    dictionary.Name = "Staff";
    CabinetOwner cabinet(ASCabNew());
    dictionary.Save(cabinet.get());
    // The file cabinet takes ownership of the dictionary's cabinet, so the owner releases it;
    // otherwise it would be destroyed twice.
    ASCabPutCab(file.get(), "Dict0", cabinet.release());
    // The number of stored groups, which are numbered from 0; it has to match the single Dict0
    // entry.
    ASCabPutInt(file.get(), "NumGroups", 1);
    ASSERT_TRUE(SaveDictionaryFile(file.get(), temp_ / "QuillshadeDictLocal.cfs"));
    SetUserDictionaryFile(temp_ / "QuillshadeDictLocal.cfs");
  }
  struct Case {
    const char* name;
    const char* caption;
  };
  // The captions belong to the dialogs and can differ from the command titles, as with "Markup All
  // Images" and "Mark Up All Images". The two commands left out, template and attachments, are
  // handled after the loop.
  const Case cases[] = {
      {"KRVN_Quillshade_RedactDocumentCommand", "Redact Document"},
      {"KRVN_Quillshade_MarkupAllImagesCommand", "Markup All Images"},
      {"KRVN_Quillshade_MarkupAllTextCommand", "Markup All Text"},
      {"KRVN_Quillshade_MarkupFromDictionaryCommand", "Select Redacting Dictionary"},
      {"KRVN_Quillshade_RemoveMarkupCommand", "Remove Annotations"},
      {"KRVN_Quillshade_ConvertToImageCommand", "Convert Page Content To Image"},
      {"KRVN_Quillshade_MarkupPatternsCommand", "Mark Up Text Patterns"},
  };
  const auto click = [](HWND dialog, int id) {
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
  };
  for (const Case& c : cases) {
    for (int answer : {IDCANCEL, IDOK}) {
      SCOPED_TRACE(std::string(c.name) + (answer == IDOK ? " OK" : " Cancel"));
      Command command(c.name);
      CBatchPassCommand direct(Described(c.name));
      std::string caption;
      // Starts as true, so the check after the dialog fails if no dialog was shown.
      bool currentPageOffered = true;
      // Plays the user for all seven dialogs: the dictionary and pattern steps are taken only
      // where the dialog has that control, and the page range is filled in everywhere. Cancel is
      // pressed after the same edits as OK, so it has real changes to throw away.
      qs::platform::SetDialogDriver([&](HWND dialog) {
        char16_t text[128] = {};
        GetWindowTextW(dialog, text, 128);
        caption = qs::platform::Utf16ToUtf8(text);
        currentPageOffered = IsWindowEnabled(GetDlgItem(dialog, IDC_CURRENT_PAGE)) != FALSE;
        if (GetDlgItem(dialog, IDC_DICTIONARY_LIST) != nullptr)
          qs::platform::UserSelectItem(GetDlgItem(dialog, IDC_DICTIONARY_LIST), 0);
        if (GetDlgItem(dialog, IDC_PATTERN_SSN) != nullptr) click(dialog, IDC_PATTERN_SSN);
        click(dialog, IDC_PAGES_FROM);
        qs::platform::UserSetText(GetDlgItem(dialog, IDC_FIRST_PAGE), u"2");
        qs::platform::UserSetText(GetDlgItem(dialog, IDC_LAST_PAGE), u"300");
        click(dialog, answer);
      });
      const AVCommandStatus status = direct.PostDialog(command.cmd);
      // The driver refers to locals of this loop pass, so it must be removed before they go out of
      // scope.
      qs::platform::SetDialogDriver({});
      EXPECT_EQ(status, answer == IDOK ? kAVCommandReady : kAVCommandCanceled);
      EXPECT_EQ(caption, c.caption);
      EXPECT_FALSE(currentPageOffered);
      CabinetOwner params(ASCabNew());
      AVCommandGetParams(command.cmd, params.get());
      CRedactingSettings made;
      made.LoadFromCab(params.get());
      // Selection 2 is the from-to range. The user types pages counted from 1 and the settings
      // count from 0, so 2 and 300 are stored as 1 and 299. After Cancel all three remain 0.
      EXPECT_EQ(made.PageSelection, answer == IDOK ? 2 : 0);
      EXPECT_EQ(made.StartPage, answer == IDOK ? 1 : 0);
      EXPECT_EQ(made.LastPage, answer == IDOK ? 299 : 0);
    }
  }
  // The dictionary file is a global setting that now points into this test's temporary folder, so
  // the earlier path is put back.
  SetUserDictionaryFile(savedDictionaries);

  // The template command asks for its template file; the attachments command asks nothing.
  for (bool chosen : {false, true}) {
    SCOPED_TRACE(chosen);
    Command command("KRVN_Quillshade_MarkupWithTemplateCommand");
    CBatchPassCommand direct(Described("KRVN_Quillshade_MarkupWithTemplateCommand"));
    qs::platform::ResetCommonDialogs();
    // Left empty, the reply means that the user cancelled the file dialog; with a path it means
    // that the file was chosen.
    std::optional<qs::platform::CommonDialogAnswer> reply;
    if (chosen) {
      reply.emplace();
      reply->path = qs::platform::Utf8ToUtf16(temp_ / "letters.qmt");
    }
    qs::platform::ScriptCommonDialog(qs::platform::CommonDialogKind::kOpenFile, reply);
    EXPECT_EQ(direct.PostDialog(command.cmd), chosen ? kAVCommandReady : kAVCommandCanceled);
    EXPECT_EQ(qs::platform::TakeCommonDialogs().size(), 1u);
    CabinetOwner params(ASCabNew());
    AVCommandGetParams(command.cmd, params.get());
    CString path;
    // A cancelled choice leaves no path behind, while an accepted one stores the path even though
    // no such file was created.
    EXPECT_EQ(CabGetString(path, kTemplatePathKey, params.get(), ""),
              chosen ? temp_ / "letters.qmt" : "");
  }
  Command attachments("KRVN_Quillshade_RemoveAllAttachments");
  CBatchPassCommand none(Described("KRVN_Quillshade_RemoveAllAttachments"));
  bool shown = false;
  // Any dialog at all would set the flag, so the ready status must come without one being shown.
  qs::platform::SetDialogDriver([&](HWND) { shown = true; });
  EXPECT_EQ(none.PostDialog(attachments.cmd), kAVCommandReady);
  qs::platform::SetDialogDriver({});
  EXPECT_FALSE(shown);
}

}  // namespace batch_commands_test
