#include <shell/Workflow.h>

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include <common/DebugLog.h>
#include <common/FileOps.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/HostViews.h>
#include <common/StringTable.h>
#include <dialogs/AppProfile.h>
#include <dialogs/DlgWorkflowSetup.h>
#include <docmodel/AcrobatDoc.h>
#include <engine/DocumentCleanup.h>
#include <engine/DocumentRedaction.h>
#include <engine/MarkupDictionaryWords.h>
#include <engine/RedactingLog.h>
#include <engine/RedactingSettings.h>
#include <platform/DialogRegistry.h>
#include <platform/Unicode.h>
#include <platform/Window.h>
#include <shell/DrawAreasTool.h>
#include <shell/PlugInMain.h>
#include <shell/Preferences.h>
#include <shell/WorkflowInput.h>

#include "CommandSupport.h"

namespace {

constexpr std::uint32_t kIdsOperationFailed = 3072;
constexpr int kAllPages = 0;
// The largest document the workflow opens, in MB, and the age in hours after which a lock
// whose owner cannot be asked is taken for one left behind (0: never); both can be raised in
// the profile section of the workflow.
constexpr int kDefaultMaxDocumentMegabytes = 1024;
constexpr int kDefaultStaleLockHours = 24;
// A document whose lock was left behind this many times is passed over, not offered again.
constexpr int kMaxLockTakeovers = 2;
// The items passed over that the alert names; the rest are counted.
constexpr std::size_t kPassedOverNamed = 10;

std::uint64_t MaxDocumentBytes() {
  const int megabytes = GetAppProfileInt(kWorkflowProfileSection, "MaxDocumentMegabytes",
                                         kDefaultMaxDocumentMegabytes);
  return static_cast<std::uint64_t>(megabytes > 0 ? megabytes : kDefaultMaxDocumentMegabytes) << 20;
}

int StaleLockHours() {
  return GetAppProfileInt(kWorkflowProfileSection, "StaleLockHours", kDefaultStaleLockHours);
}

CDlgWorkflow*& Wizard() {
  static CDlgWorkflow* wizard = nullptr;
  return wizard;
}

// The host's wait cursor while a pass runs.
class WaitCursor {
 public:
  WaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(m_previous); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_previous;
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Where the last name of the path begins.
std::size_t NameStart(const CString& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == CString::npos ? 0 : separator + 1;
}

bool EndsWithIgnoringCase(const CString& text, const char* suffix) {
  const CString end(suffix);
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

// Opens the locked file as a new document window of the host, the active one, titled with
// the document's own name (the user never named the lock); raises when the host cannot open
// it.
void OpenDocumentWindow(const CString& path) {
  ASFileSys fileSys = ASGetDefaultFileSys();
  PathNameOwner name(
      ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), path.c_str(), nullptr),
      fileSys);
  PDDoc doc = PDDocOpen(name.get(), fileSys, nullptr, true);
  try {
    const CString unlocked = WorkflowUnlockedName(path);
    const CHostText title(qs::platform::Utf8ToUtf16(unlocked.substr(NameStart(unlocked))));
    AVDocOpenFromPDDoc(doc, title.Handle());
  } catch (...) {
    PDDocRelease(doc);
    throw;
  }
  // The window holds the document now.
  PDDocRelease(doc);
}

void Alert(const CString& text) { AVAlertNote(text.c_str()); }

// The host's document window whose file is the path (ignoring case); null when none.
AVDoc FindDocumentWindow(const CString& path) {
  struct Search {
    CString path;
    AVDoc found = nullptr;
  } search{path, nullptr};
  AVAppEnumDocs(
      [](AVDoc doc, void* data) -> ASBool {
        auto* s = static_cast<Search*>(data);
        CAcrobatDoc wrapped(doc);
        CString file;
        if (wrapped.HostDoc != nullptr) wrapped.GetFilePath(file);
        const CStringW a = qs::platform::Utf8ToUtf16(file);
        const CStringW b = qs::platform::Utf8ToUtf16(s->path);
        bool same = a.size() == b.size();
        for (std::size_t i = 0; same && i < a.size(); ++i) {
          const auto lower = [](char16_t c) {
            return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
          };
          same = lower(a[i]) == lower(b[i]);
        }
        if (!same) return true;
        s->found = doc;
        return false;
      },
      &search);
  return search.found;
}

// The workflow's document: the window of its locked file, whichever document is active (the
// person may look at another meanwhile); null when it is not open.
AVDoc WorkflowDocumentWindow(const CString& lockPath) {
  return lockPath.empty() ? nullptr : FindDocumentWindow(lockPath);
}

// A count with its thousands grouped: "2,990".
CString GroupedCount(std::size_t count) {
  CString digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// Reports what was passed over, each item once in a session: the alert names the first few
// and counts the rest (a note listing thousands of paths would be more than a window can lay
// out). Every item goes to the diagnostic log when it is open; when the alert leaves items
// out, the whole list also goes to the error stream.
void ReportPassedOver(const std::vector<CString>& items) {
  static std::set<CString> reported;
  std::vector<CString> fresh;
  for (const CString& item : items)
    if (reported.insert(item).second) fresh.push_back(item);
  if (fresh.empty()) return;
  for (const CString& item : fresh) {
    const CString line = "Passed over in the input folder: " + item;
    WriteLogLine(line);
    if (fresh.size() > kPassedOverNamed) std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
  CString told;
  for (std::size_t i = 0; i < fresh.size() && i < kPassedOverNamed; ++i)
    told += (told.empty() ? "" : "; ") + fresh[i];
  if (fresh.size() > kPassedOverNamed)
    told += "; and " + GroupedCount(fresh.size() - kPassedOverNamed) + " more (all " +
            GroupedCount(fresh.size()) + " are listed in the log)";
  Alert("Passed over in the input folder: " + told + ".");
}

// The documents of the input folder and its sub-folders (regular files named "*.pdf", links
// never followed). What was passed over (with `alsoPassedOver`) is reported, each item once
// in a session.
CStringArray ListInputDocuments(const CString& inputFolder,
                                std::vector<CString> alsoPassedOver = {}) {
  WorkflowInputScan scan = ScanWorkflowInput(inputFolder, MaxDocumentBytes());
  alsoPassedOver.insert(alsoPassedOver.end(), scan.passedOver.begin(), scan.passedOver.end());
  ReportPassedOver(alsoPassedOver);
  return scan.documents;
}

// Locks whose owner is gone (its process ended, or the lock is older than the profile
// allows) are undone and reported, so that their documents are offered again. A document
// whose holders were gone twice (it may take down the program that opens it) is not offered
// again: its lock stays, and it is returned as passed over, with the reason.
std::vector<CString> ReleaseStaleLocks(const CString& inputFolder) {
  std::vector<CString> passedOver;
  const int hours = StaleLockHours();
  for (const CString& lock : ScanWorkflowInput(inputFolder, MaxDocumentBytes()).locks) {
    const CString reason = WorkflowStaleLockReason(lock, hours);
    if (reason.empty()) continue;
    const CString file = WorkflowUnlockedName(lock);
    if (file == lock) continue;
    const int takeovers = WorkflowLockTakeovers(lock) + 1;
    if (takeovers >= kMaxLockTakeovers) {
      passedOver.push_back(file + " (" + std::to_string(takeovers) +
                           " runs that had it open ended without finishing it, the last because " +
                           reason + "; it stays locked as " + lock + ")");
      continue;
    }
    int error = 0;
    if (!MoveFileLongPathA(lock, file, error)) continue;
    RecordWorkflowLockTakeover(lock, takeovers);
    Alert("The lock " + lock + " was left behind (" + reason + "); " + file + " is offered again.");
  }
  return passedOver;
}

// Moves the locked file into the folder under its path relative to the input folder; false,
// with the reason, when it stays.
bool MoveLockedFile(const CString& lock, const CString& folder, const CString& inputFolder,
                    CString& problem) {
  CString target = WorkflowTargetPath(folder, inputFolder, lock);
  CString root = folder;
  while (root.size() > 1 && IsSeparator(root.back())) root.pop_back();
  if (!WorkflowMoveInto(lock, root, target, problem)) return false;
  RemoveWorkflowLockOwner(lock);
  return true;
}

// Runs a step's document work, turning a host error into a report and `failure`.
template <typename Work>
bool Guarded(const char* doing, Work work, bool failure = false) {
  try {
    return work();
  } catch (const HostError& error) {
    RethrowIfFatal(error);
    Alert(CString(doing) + ": " + HostErrorText(error));
    return failure;
  }
}

}  // namespace

// ---- The wizard ----

CDlgWorkflow* GetWorkflowDialog() { return Wizard(); }

void ShowWorkflowDialog() {
  CDlgWorkflow*& wizard = Wizard();
  if (wizard == nullptr || wizard->GetSafeHwnd() == nullptr || !IsWindow(wizard->GetSafeHwnd())) {
    delete wizard;
    wizard = new CDlgWorkflow(static_cast<HWND>(gHostMainWindow));
    if (!wizard->Create()) {
      delete wizard;
      wizard = nullptr;
      return;
    }
    WorkflowCallbacks& callbacks = wizard->m_callbacks;
    callbacks.openNext = &WorkflowOpenNextDocument;
    callbacks.redact = &WorkflowRedact;
    callbacks.moveToOutput = &WorkflowMoveDocument;
    callbacks.moveToSkip = &WorkflowMoveDocument;
    callbacks.markup = &WorkflowMarkup;
    callbacks.removeMarkup = &WorkflowRemoveMarkup;
    callbacks.restore = &WorkflowRestoreInputFile;
    callbacks.selectTool = &SelectDrawAreasTool;
  }
  ShowWindow(wizard->GetSafeHwnd(), SW_SHOW);
}

void RegisterWorkflowDialogs() {
  using qs::platform::RegisterDialogMaker;
  RegisterDialogMaker("IDD_WORKFLOW",
                      [](HWND owner) { return std::make_unique<CDlgWorkflow>(owner); });
  RegisterDialogMaker("IDD_WORKFLOW_SETUP", [](HWND owner) {
    auto setup = std::make_unique<CDlgWorkflowSetup>(owner);
    setup->m_settings.Load();
    return setup;
  });
}

void UnregisterWorkflowDialogs() {
  qs::platform::UnregisterDialogMaker("IDD_WORKFLOW");
  qs::platform::UnregisterDialogMaker("IDD_WORKFLOW_SETUP");
}

void CloseWorkflowDialog() {
  CDlgWorkflow*& wizard = Wizard();
  delete wizard;
  wizard = nullptr;
}

// ---- File names ----

CString WorkflowLockName(const CString& path) {
  if (path.size() < 4) return path + ".lck";
  return path.substr(0, path.size() - 4) + ".lck";
}

CString WorkflowUnlockedName(const CString& lockPath) {
  if (lockPath.size() - NameStart(lockPath) > 4 && EndsWithIgnoringCase(lockPath, ".lck"))
    return lockPath.substr(0, lockPath.size() - 4) + ".pdf";
  return lockPath;
}

CString WorkflowTargetPath(const CString& folder, const CString& inputFolder,
                           const CString& lockPath) {
  CString base = inputFolder;
  while (!base.empty() && IsSeparator(base.back())) base.pop_back();
  CString relative;
  if (!base.empty() && lockPath.size() > base.size() + 1 &&
      lockPath.compare(0, base.size(), base) == 0 && IsSeparator(lockPath[base.size()])) {
    relative = lockPath.substr(base.size() + 1);
  } else {
    relative = lockPath.substr(NameStart(lockPath));
  }
  while (!relative.empty() && IsSeparator(relative.front())) relative.erase(0, 1);
  CString target = folder;
  while (!target.empty() && IsSeparator(target.back())) target.pop_back();
  return target + "/" + WorkflowUnlockedName(relative);
}

// ---- The step callbacks ----

WorkflowOpenResult WorkflowOpenNextDocument(const CString& inputFolder, const CString& skipFolder) {
  if (inputFolder.empty()) return WorkflowOpenResult::kNoneLeft;
  const CStringArray files = ListInputDocuments(inputFolder, ReleaseStaleLocks(inputFolder));
  if (files.empty()) return WorkflowOpenResult::kNoneLeft;
  // The documents the person has open stay open, whatever their changes: the workflow's
  // document opens beside them, and the workflow closes only its own.
  const std::uint64_t maxBytes = MaxDocumentBytes();
  for (const CString& file : files) {
    // The rename never replaces: a file another worker renamed first (or a lock name taken
    // already) is left to its owner.
    const CString lock = WorkflowLockName(file);
    int error = 0;
    if (!MoveFileLongPathA(file, lock, error)) continue;
    // What was renamed is checked as it is now, on the open file: a pipe, a device, a link
    // or a file too large goes back to its name, reported.
    const CString unfit = WorkflowLockedFileProblem(lock, maxBytes);
    if (!unfit.empty()) {
      const bool back = MoveFileLongPathA(lock, file, error);
      Alert("Passed over in the input folder: " + file + " (" + unfit + ")" +
            (back ? CString(".") : "; it stays as " + lock + "."));
      continue;
    }
    WriteWorkflowLockOwner(lock);
    CString problem;
    try {
      OpenDocumentWindow(lock);
      return WorkflowOpenResult::kOpened;
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      problem = HostErrorText(e);
    }
    // The document that cannot be opened goes where the user finds it later.
    CString notMoved;
    const bool skipped =
        !skipFolder.empty() && MoveLockedFile(lock, skipFolder, inputFolder, notMoved);
    CString where;
    if (skipped) {
      where = "It was moved to the \"Skip\" folder.";
    } else {
      // Why the move to the "Skip" folder was refused (a link in its way, say) is said.
      if (!notMoved.empty())
        where = "It could not be moved to the \"Skip\" folder: " + notMoved + ". ";
      if (MoveFileLongPathA(lock, file, error)) {
        RemoveWorkflowLockOwner(lock);
        where += "It was left in the input folder.";
      } else {
        where += "It stays locked as " + lock + ".";
      }
    }
    Alert("The document " + file + " cannot be opened (" + problem + "). " + where);
  }
  return ListInputDocuments(inputFolder).empty() ? WorkflowOpenResult::kNoneLeft
                                                 : WorkflowOpenResult::kNoneOpened;
}

bool WorkflowRedact(const CString& lockPath) {
  AVDoc view = WorkflowDocumentWindow(lockPath);
  if (view == nullptr) return false;
  return Guarded("Redacting", [&] {
    CAcrobatDoc doc(view);
    CRedactingSettings& settings = CurrentSettings();
    bool result = false;
    {
      WaitCursor wait;
      settings.PageSelection = kAllPages;
      result = RedactDocument(settings, doc);
    }
    RedrawDocumentView(view);
    // Beside the wizard's warning, what could not be redacted and where, for the user to
    // correct; a redaction that succeeded says what it did not remove and which marks the
    // document brought with it.
    if (!result) {
      Alert(PassFailureText(settings.Log, settings.Log.ReportFile()));
    } else if (const CString notices = settings.Log.FormatNotices(); !notices.empty()) {
      Alert("The document was redacted.\n" + notices);
    }
    return result;
  });
}

bool WorkflowRemoveMarkup(const CString& lockPath, bool highlight, bool crossout, bool underline,
                          bool rectangle) {
  AVDoc view = WorkflowDocumentWindow(lockPath);
  if (view == nullptr) return false;
  return Guarded("Removing markup", [&] {
    CAcrobatDoc doc(view);
    CRedactingSettings& settings = CurrentSettings();
    settings.RemoveHighlight = highlight;
    settings.RemoveCrossout = crossout;
    settings.RemoveUnderline = underline;
    settings.RemoveRectangle = rectangle;
    WaitCursor wait;
    settings.PageSelection = kAllPages;
    return RemoveAnnotations(settings, doc);
  });
}

bool WorkflowMarkup(const CString& lockPath, const CString& dictionary) {
  AVDoc view = WorkflowDocumentWindow(lockPath);
  if (dictionary.empty() || view == nullptr) return true;
  const bool result = Guarded("Marking up", [&] {
    CAcrobatDoc doc(view);
    CRedactingSettings& settings = CurrentSettings();
    bool passed = false;
    {
      WaitCursor wait;
      settings.PageSelection = kAllPages;
      settings.DictionaryToUse = dictionary;
      passed = MarkupDictionaryWords(settings, doc, true, false);
    }
    RedrawDocumentView(view);
    return passed;
  });
  if (!result) Alert(LoadStringResource(kIdsOperationFailed));
  return true;
}

bool WorkflowMoveDocument(const CString& lockPath, const CString& folder,
                          const CString& inputFolder) {
  AVDoc view = WorkflowDocumentWindow(lockPath);
  if (folder.empty() || view == nullptr) return false;
  CString path;
  {
    CAcrobatDoc doc(view);
    if (doc.HostDoc == nullptr) return false;
    doc.GetFilePath(path);
    // The file on disk must hold the reviewed state before it moves; a document that
    // cannot be saved stays open where it is. One with no change moves as it is, byte for
    // byte: a save would write it anew (a new cross-reference section and file identifier).
    if ((PDDocGetFlags(doc.HostDoc) & PDDocNeedsSave) != 0 && !Guarded("Saving the document", [&] {
          PDDocSave(doc.HostDoc, PDSaveFull, nullptr, nullptr);
          return true;
        }))
      return false;
  }
  AVDocClose(view, true);
  CString problem;
  if (MoveLockedFile(path, folder, inputFolder, problem)) return true;
  Alert("The document " + path + " was not moved: " + problem + ".");
  // Still locked: the document comes back for another try, a skip or a cancel.
  Guarded("Opening the document again", [&] {
    OpenDocumentWindow(path);
    return true;
  });
  return false;
}

bool WorkflowRestoreInputFile(const CString& lockPath) {
  if (lockPath.empty()) return false;
  Guarded("Closing the document", [&] {
    if (AVDoc open = FindDocumentWindow(lockPath)) AVDocClose(open, true);
    return true;
  });
  int error = 0;
  if (!MoveFileLongPathA(lockPath, WorkflowUnlockedName(lockPath), error)) return false;
  RemoveWorkflowLockOwner(lockPath);
  return true;
}
