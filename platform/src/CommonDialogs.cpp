#include <platform/CommonDialogs.h>
#include <platform/Desktop.h>
#include <platform/GdiPrint.h>
#include <platform/Strings.h>
#include <platform/Unicode.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

namespace {

using qs::platform::CommonDialogAnswer;
using qs::platform::CommonDialogKind;

std::map<CommonDialogKind, std::deque<std::optional<CommonDialogAnswer>>> gScripts;
std::vector<qs::platform::CommonDialogRecord> gRequests;
DWORD gLastError = 0;

// The next answer of the kind (nullopt: cancel), recorded with the request's title.
std::optional<CommonDialogAnswer> Next(CommonDialogKind kind, LPCWSTR title) {
  std::optional<CommonDialogAnswer> answer;
  auto& script = gScripts[kind];
  if (!script.empty()) {
    answer = script.front();
    script.pop_front();
  }
  gRequests.push_back(
      {kind, title != nullptr ? qs::platform::Utf16ToUtf8(title) : "", answer.has_value()});
  gLastError = 0;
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
  const auto answer = Next(kind, request->lpstrTitle);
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
  const auto answer =
      Next(CommonDialogKind::kFolder, request != nullptr ? request->lpszTitle : nullptr);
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
  const auto answer = Next(CommonDialogKind::kColor, nullptr);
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
  if (qs::platform::Desktop* desktop = qs::platform::GetDesktop();
      desktop != nullptr && gScripts[CommonDialogKind::kPrint].empty())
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
  }
  return TRUE;
}

void qs::platform::ScriptCommonDialog(CommonDialogKind kind,
                                      std::optional<CommonDialogAnswer> answer) {
  gScripts[kind].push_back(std::move(answer));
}

std::vector<qs::platform::CommonDialogRecord> qs::platform::TakeCommonDialogs() {
  std::vector<CommonDialogRecord> requests;
  requests.swap(gRequests);
  return requests;
}

void qs::platform::ResetCommonDialogs() {
  gScripts.clear();
  gRequests.clear();
  gLastError = 0;
}
