#include <platform/CommonDialogs.h>
#include <platform/Desktop.h>
#include <platform/GdiPrint.h>
#include <platform/GtkModule.h>
#include <platform/Strings.h>
#include <platform/Unicode.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

namespace {
// Where the pages of the last print dialog answered go (PrintDialogOutput).
std::string gPrintOutput;
}  // namespace

namespace {

using qs::platform::CommonDialogAnswer;
using qs::platform::CommonDialogKind;

std::map<CommonDialogKind, std::deque<std::optional<CommonDialogAnswer>>> gScripts;
std::vector<qs::platform::CommonDialogRecord> gRequests;
DWORD gLastError = 0;

std::atomic<bool> gChoosersOnScreen{false};

// The screen's choosers, when a person may be asked.
const qs::platform::GtkChooserTable* Choosers() {
  if (!gChoosersOnScreen) return nullptr;
  const qs::platform::GtkViewTable* gtk = qs::platform::LoadedGtkModule();
  if (gtk == nullptr || gtk->choosers == nullptr ||
      gtk->choosers->size != sizeof(qs::platform::GtkChooserTable))
    return nullptr;
  return gtk->choosers;
}

// The answer the script holds for the next dialog of the kind (a nullopt in it: cancel);
// false when the script holds none.
bool Scripted(CommonDialogKind kind, std::optional<CommonDialogAnswer>& answer) {
  auto& script = gScripts[kind];
  if (script.empty()) return false;
  answer = script.front();
  script.pop_front();
  return true;
}

void Record(CommonDialogKind kind, LPCWSTR title, bool answered) {
  gRequests.push_back({kind, title != nullptr ? qs::platform::Utf16ToUtf8(title) : "", answered});
  gLastError = 0;
}

// The next answer of the kind (nullopt: cancel), recorded with the request's title; with no
// script answer, `ask` asks the person when there is one to ask.
template <typename Ask>
std::optional<CommonDialogAnswer> Next(CommonDialogKind kind, LPCWSTR title, Ask ask) {
  std::optional<CommonDialogAnswer> answer;
  if (!Scripted(kind, answer)) {
    if (const qs::platform::GtkChooserTable* choosers = Choosers()) answer = ask(*choosers);
  }
  Record(kind, title, answer.has_value());
  return answer;
}

std::optional<CommonDialogAnswer> Next(CommonDialogKind kind, LPCWSTR title) {
  return Next(kind, title, [](const qs::platform::GtkChooserTable&) {
    return std::optional<CommonDialogAnswer>();
  });
}

std::string Utf8OrEmpty(LPCWSTR text) {
  return text != nullptr ? qs::platform::Utf16ToUtf8(text) : std::string();
}

// Asks the person for a file, files or a folder; nullopt when they cancelled.
std::optional<CommonDialogAnswer> AskPath(const qs::platform::GtkChooserTable& choosers,
                                          qs::platform::GtkFileRequest request) {
  std::vector<CStringW> chosen;
  const qs::platform::GtkChosenProc take = [](void* data, const char* path) {
    static_cast<std::vector<CStringW>*>(data)->push_back(qs::platform::Utf8ToUtf16(path));
  };
  if (choosers.chooseFiles(&request, take, &chosen) != 1 || chosen.empty()) return std::nullopt;
  CommonDialogAnswer answer;
  answer.path = chosen.front();
  if (chosen.size() > 1) answer.paths = std::move(chosen);
  return answer;
}

// A save dialog's answer without an extension takes the default one ("txt", "*.txt").
void AddDefaultExtension(CStringW& path, LPCWSTR extension) {
  if (extension == nullptr) return;
  CStringW wanted(extension);
  while (!wanted.empty() && (wanted.front() == u'*' || wanted.front() == u'.'))
    wanted.erase(wanted.begin());
  const std::size_t slash = path.find_last_of(u'/');
  const std::size_t name = slash == CStringW::npos ? 0 : slash + 1;
  if (wanted.empty() || path.find(u'.', name) != CStringW::npos) return;
  path += u'.' + wanted;
}

// Asks the person for the file or files of an open or save request.
std::optional<CommonDialogAnswer> AskFile(const qs::platform::GtkChooserTable& choosers,
                                          CommonDialogKind kind, const OPENFILENAMEW& request) {
  // The filter: pairs of a name and patterns, each ending in a zero, then one more zero.
  std::vector<std::string> texts;
  for (LPCWSTR at = request.lpstrFilter; at != nullptr && *at != 0;) {
    const std::u16string_view text(at);
    texts.push_back(qs::platform::Utf16ToUtf8(std::u16string(text)));
    at += text.size() + 1;
  }
  std::vector<qs::platform::GtkFileFilterRow> filters;
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2)
    filters.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  // The initial name may carry its folder.
  std::string name = request.lpstrFile != nullptr ? Utf8OrEmpty(request.lpstrFile) : "";
  std::string folder = Utf8OrEmpty(request.lpstrInitialDir);
  if (const std::size_t slash = name.find_last_of('/'); slash != std::string::npos) {
    if (folder.empty()) folder = slash == 0 ? "/" : name.substr(0, slash);
    name.erase(0, slash + 1);
  }
  // A name that is only a pattern ("*.txt") proposes nothing.
  if (name.find_first_of("*?") != std::string::npos) name.clear();
  const std::string title = Utf8OrEmpty(request.lpstrTitle);
  const bool save = kind == CommonDialogKind::kSaveFile;
  qs::platform::GtkFileRequest ask{
      request.hwndOwner,
      save ? qs::platform::kGtkChooseSave : qs::platform::kGtkChooseOpen,
      title.empty() ? nullptr : title.c_str(),
      filters.data(),
      static_cast<std::int32_t>(filters.size()),
      folder.empty() ? nullptr : folder.c_str(),
      name.empty() ? nullptr : name.c_str(),
      !save && (request.Flags & OFN_ALLOWMULTISELECT) != 0};
  auto answer = AskPath(choosers, ask);
  if (answer && save) AddDefaultExtension(answer->path, request.lpstrDefExt);
  return answer;
}

// Writes the text into the request's buffer; false (FNERR_BUFFERTOOSMALL) when it does not fit.
bool PutFile(OPENFILENAMEW* request, const CStringW& text) {
  if (request->lpstrFile == nullptr || text.size() > request->nMaxFile) {
    gLastError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::copy(text.begin(), text.end(), request->lpstrFile);
  return true;
}

std::size_t NameAt(const CStringW& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == CStringW::npos ? 0 : slash + 1;
}

BOOL AnswerFile(CommonDialogKind kind, OPENFILENAMEW* request) {
  if (request == nullptr) return FALSE;
  const auto answer =
      Next(kind, request->lpstrTitle, [&](const qs::platform::GtkChooserTable& choosers) {
        return AskFile(choosers, kind, *request);
      });
  if (!answer) return FALSE;
  const bool several = kind == CommonDialogKind::kOpenFile &&
                       (request->Flags & OFN_ALLOWMULTISELECT) != 0 && answer->paths.size() > 1;
  if (several) {
    // The folder, then each name; a name in another folder goes whole.
    const CStringW& first = answer->paths.front();
    const std::size_t nameAt = NameAt(first);
    CStringW folder = first.substr(0, nameAt);
    if (folder.size() > 1) folder.pop_back();
    CStringW text = folder + u'\0';
    for (const CStringW& path : answer->paths) {
      const bool inFolder = path.size() > nameAt && path.compare(0, nameAt, first, 0, nameAt) == 0;
      text += (inFolder ? path.substr(nameAt) : path) + u'\0';
    }
    text += u'\0';
    if (!PutFile(request, text)) return FALSE;
    request->nFileOffset = static_cast<WORD>(folder.size() + 1);
    request->nFileExtension = 0;
    return TRUE;
  }
  const CStringW& path = answer->paths.empty() ? answer->path : answer->paths.front();
  if (!PutFile(request, path + u'\0')) return FALSE;
  const std::size_t nameAt = NameAt(path);
  const std::size_t dot = path.find_last_of(u'.');
  request->nFileOffset = static_cast<WORD>(nameAt);
  request->nFileExtension = static_cast<WORD>(dot == CStringW::npos || dot < nameAt ? 0 : dot + 1);
  return TRUE;
}

}  // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* request) {
  return AnswerFile(CommonDialogKind::kOpenFile, request);
}
BOOL GetSaveFileNameW(OPENFILENAMEW* request) {
  return AnswerFile(CommonDialogKind::kSaveFile, request);
}
DWORD CommDlgExtendedError() { return gLastError; }

PIDLIST_ABSOLUTE SHBrowseForFolderW(const BROWSEINFOW* request) {
  const LPCWSTR title = request != nullptr ? request->lpszTitle : nullptr;
  const auto answer =
      Next(CommonDialogKind::kFolder, title, [&](const qs::platform::GtkChooserTable& choosers) {
        const std::string text = Utf8OrEmpty(title);
        return AskPath(
            choosers,
            {request != nullptr ? request->hwndOwner : nullptr, qs::platform::kGtkChooseFolder,
             text.empty() ? nullptr : text.c_str(), nullptr, 0, nullptr, nullptr, false});
      });
  if (!answer) return nullptr;
  const std::size_t bytes = (answer->path.size() + 1) * sizeof(char16_t);
  auto* copy = static_cast<char16_t*>(std::malloc(bytes));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, answer->path.c_str(), bytes);
  return reinterpret_cast<PIDLIST_ABSOLUTE>(copy);
}

BOOL SHGetPathFromIDListW(PIDLIST_ABSOLUTE folder, LPWSTR path) {
  if (folder == nullptr || path == nullptr) return FALSE;
  const std::u16string_view text(reinterpret_cast<const char16_t*>(folder));
  if (text.size() + 1 > static_cast<std::size_t>(MAX_PATH)) return FALSE;
  std::copy(text.begin(), text.end(), path);
  path[text.size()] = 0;
  return TRUE;
}

void CoTaskMemFree(void* memory) { std::free(memory); }

BOOL ChooseColorW(CHOOSECOLORW* request) {
  if (request == nullptr) return FALSE;
  const auto answer =
      Next(CommonDialogKind::kColor, nullptr, [&](const qs::platform::GtkChooserTable& choosers) {
        std::uint32_t color = (request->Flags & CC_RGBINIT) != 0 ? request->rgbResult : 0;
        std::optional<CommonDialogAnswer> chosen;
        if (choosers.chooseColor(request->hwndOwner, nullptr, &color) == 1) {
          chosen.emplace();
          chosen->color = color;
        }
        return chosen;
      });
  if (!answer) return FALSE;
  request->rgbResult = answer->color;
  return TRUE;
}

namespace {

// A person answers in the desktop's print dialog: the printer context writes the PDF the job
// takes to its printer (qs::platform::FinishPrintJob) or the file the person named.
BOOL DesktopPrintDlg(qs::platform::Desktop& desktop, PRINTDLGW* request) {
  gRequests.push_back({CommonDialogKind::kPrint, "", false});
  gLastError = 0;
  qs::platform::DesktopPrintJob job;
  if (!desktop.ChoosePrinter(*request, job)) return FALSE;
  gRequests.back().answered = true;
  gPrintOutput = job.toFile ? job.output : std::string();
  if ((request->Flags & PD_RETURNDC) == 0) {
    desktop.DropPrintJob(job);
    return TRUE;
  }
  DEVMODEA mode{};
  if (job.paperWidth > 0 && job.paperLength > 0) {
    mode.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH;
    mode.dmPaperWidth = static_cast<short>(job.paperWidth);
    mode.dmPaperLength = static_cast<short>(job.paperLength);
  }
  request->hDC = CreateDCA(nullptr, "PDF", job.output.c_str(), &mode);
  if (request->hDC == nullptr) {
    desktop.DropPrintJob(job);
    return FALSE;
  }
  qs::platform::KeepPrintJob(request->hDC, job);
  return TRUE;
}

}  // namespace

BOOL PrintDlgW(PRINTDLGW* request) {
  if (request == nullptr) return FALSE;
  // As with the choosers, the desktop's dialog is shown only while a person may be asked:
  // a script's run that reaches it unanswered has it cancelled, never left waiting.
  if (qs::platform::Desktop* desktop = qs::platform::GetDesktop();
      desktop != nullptr && gChoosersOnScreen && gScripts[CommonDialogKind::kPrint].empty())
    return DesktopPrintDlg(*desktop, request);
  const auto answer = Next(CommonDialogKind::kPrint, nullptr);
  if (!answer) return FALSE;
  request->nCopies = static_cast<WORD>(answer->copies);
  if (answer->fromPage > 0) {
    request->Flags |= PD_PAGENUMS;
    request->nFromPage = static_cast<WORD>(answer->fromPage);
    request->nToPage = static_cast<WORD>(answer->toPage);
  } else {
    request->Flags &= ~PD_PAGENUMS;
  }
  if ((request->Flags & PD_RETURNDC) != 0) {
    const CString output = qs::platform::Utf16ToUtf8(answer->path);
    request->hDC = CreateDCA(nullptr, "PDF", output.empty() ? nullptr : output.c_str(), nullptr);
    if (request->hDC == nullptr) return FALSE;
    gPrintOutput = output;
  }
  return TRUE;
}

std::string qs::platform::PrintDialogOutput() { return gPrintOutput; }

void qs::platform::ScriptCommonDialog(CommonDialogKind kind,
                                      std::optional<CommonDialogAnswer> answer) {
  gScripts[kind].push_back(std::move(answer));
}

std::size_t qs::platform::ScriptedCommonDialogsLeft() {
  std::size_t left = 0;
  for (const auto& [kind, answers] : gScripts) left += answers.size();
  return left;
}

std::vector<qs::platform::CommonDialogRecord> qs::platform::TakeCommonDialogs() {
  std::vector<CommonDialogRecord> requests;
  requests.swap(gRequests);
  return requests;
}

void qs::platform::SetCommonDialogsOnScreen(bool onScreen) { gChoosersOnScreen = onScreen; }

void qs::platform::ResetCommonDialogs() {
  gScripts.clear();
  gRequests.clear();
  gLastError = 0;
}
