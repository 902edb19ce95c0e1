// The whole file through qshost batch: the input is a PDF file, run in this process through
// the batch sequence qshost batch runs (open once, each command in order, save once) with
// "Mark Up Text Patterns" (every built-in pattern), "Mark Up All Text", "Mark Up All Images"
// and "Redact Document", the commands made and given their parameters as qshost makes them.
// The promises of a run: the input never changes; an output is written exactly when the run
// succeeds, and then it opens again without repair and holds no word of text (all of it was
// marked and redacted: no exemption codes are written over the areas); a failure says why.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <common/KeyValueFile.h>
#include <engine/PatternMatchingSettings.h>
#include <platform/Unicode.h>

#include "FuzzPlugIn.h"
#include "FuzzSupport.h"
#include "as/CabinetFormat.h"
#include "as/Files.h"
#include "batch/Commands.h"
#include "batch/Sequence.h"
#include "pd/PDImpl.h"
#include "words/PageWords.h"

namespace {

using namespace qs::host;
using qs::fuzz::Broken;
using qs::fuzz::Expect;

const char* const kCommands[] = {"Mark Up Text Patterns", "Mark Up All Text", "Mark Up All Images",
                                 "Redact Document"};

// The parameters, as a settings file gives them (qshost batch --settings).
const char kSettings[] = R"cab(QSCAB 1
"Settings" = cab {
  "SaveLogFile" = bool true
  "AddExemptionBoxes" = bool false
  "PatternMatchingSettings" = cab {
    "MarkupSSN" = bool true
    "MarkupPhones" = bool true
    "MarkupEmails" = bool true
    "MarkupDates" = bool true
    "MarkupTextInBrackets" = bool true
    "MarkupAddress" = bool true
    "MarkupCompanyNames" = bool true
    "m_bMarkupAccountNumbers12digits" = bool true
    "ExemptionCode" = text "(b)(6)"
}
}
END
)cab";

// The commands, made once as qshost batch makes them for its run.
std::vector<AVCommand>& Commands() {
  // The host first, so that it quits after the commands are destroyed, as qshost's does.
  qs::fuzz::EnsurePlugIn();
  static std::vector<batch::CommandPtr> owned;
  static std::vector<AVCommand> commands = [] {
    // The built-in patterns come from the pattern file beside the plug-in; in process, from
    // the checkout's.
    CMapStringToString patterns;
    Expect(LoadKeyValueFile(patterns, qs::fuzz::SourcePath("resources/shipped/Patterns.txt")),
           "the shipped pattern file cannot be read");
    SetBuiltInPatterns(patterns);
    cab::CabPtr file(ParseCabinet(kSettings));
    ASCab params = impl::ASCabGetCab(file.get(), "Settings");
    std::vector<AVCommand> made;
    for (const char* title : kCommands) {
      for (const batch::RegisteredHandler& handler : batch::Handlers()) {
        batch::CommandPtr cmd(impl::AVCommandNew(handler.name));
        if (batch::CommandTextProp(cmd.get(), "Title") != title) continue;
        Expect(impl::AVCommandSetParams(cmd.get(), params) == kAVCommandReady,
               std::string(title) + " refuses its parameters");
        made.push_back(cmd.get());
        owned.push_back(std::move(cmd));
      }
    }
    Expect(made.size() == std::size(kCommands), "a batch command is not registered");
    return made;
  }();
  return commands;
}

// The words of every page the host's word finder finds, those without size included (text
// shown in no font, or in a font of size 0, still has its string in the file).
std::string WordsOf(PDDoc doc) {
  std::string words;
  PDWordFinder finder =
      impl::PDDocCreateWordFinderUCS(doc, pdWordFinderLatestAlgVersion, 0, nullptr);
  struct Destroyer {
    PDWordFinder finder;
    ~Destroyer() { impl::PDWordFinderDestroy(finder); }
  } destroyer{finder};
  for (ASInt32 page = 0; page < impl::PDDocGetNumPages(doc); ++page) {
    PDWord* list = nullptr;
    const ASInt32 count = impl::PDWordFinderAcquireWordList(finder, page, &list);
    for (ASInt32 i = 0; i < count; ++i) {
      for (char16_t unit : list[i]->text) {
        if (unit != u' ' && unit != u'\t' && unit != u'\r' && unit != u'\n') {
          words += " " + qs::platform::Utf16ToUtf8(list[i]->text);
          break;
        }
      }
    }
    impl::PDWordFinderReleaseWordList(finder, page);
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<AVCommand>& commands = Commands();
  qs::fuzz::ClearTempFolder();
  const std::string_view bytes = qs::fuzz::AsText(data, size);
  const std::string input = qs::fuzz::WriteTempFile("input.pdf", bytes);
  const std::string output = qs::fuzz::TempFolder() + "/output.pdf";

  batch::RunReport report;
  try {
    report = batch::RunSequence(commands, {input, output, nullptr}, nullptr, nullptr);
  } catch (const HostError& e) {
    Broken("the batch run raised " + qs::fuzz::Describe(e) + " instead of failing the file");
  }
  Expect(qs::fuzz::ReadWholeFile(input) == bytes, "the batch run changed its input");
  const bool written = std::filesystem::exists(output);
  Expect(written == report.succeeded,
         report.succeeded ? "the batch run succeeded but wrote nothing"
                          : "the batch run failed (" + report.reason + ") but wrote an output");
  Expect(report.succeeded || !report.reason.empty(), "the batch run failed without a reason");
  if (!written) return 0;

  PDDoc doc = nullptr;
  try {
    ASPathName name = NewPathName(output);
    doc = impl::PDDocOpen(name, nullptr, nullptr, false);
    impl::ASFileSysReleasePath(nullptr, name);
  } catch (const HostError& e) {
    Broken("the output of a batch run does not open without repair: " + qs::fuzz::Describe(e));
  }
  std::string left;
  try {
    left = WordsOf(doc);
  } catch (const HostError& e) {
    impl::PDDocClose(doc);
    Broken("the words of the output cannot be read: " + qs::fuzz::Describe(e));
  }
  impl::PDDocClose(doc);
  Expect(left.empty(), "text is left after Mark Up All Text and Redact Document:" + left);
  return 0;
}
