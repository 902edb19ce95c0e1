// The host's open and choose-folder dialogs and printing. The host has no windows of its
// own: its dialogs are the platform's common dialogs (platform/CommonDialogs.h), which a
// test or qshost answers from a script; its printer is the platform's PDF printer
// (platform/GdiPrint.h), drawn through the page renderer.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <host/HostTestHooks.h>
#include <platform/CommonDialogs.h>
#include <platform/Desktop.h>
#include <platform/GdiPrint.h>
#include <platform/Unicode.h>

#include "as/Files.h"
#include "cos/CosImpl.h"
#include "render/PageRender.h"
#include "runtime/HostImpl.h"
#include "view/ViewModel.h"

namespace qs::host {
namespace {

// Room for the chosen files: the folder and every name, NUL-separated.
constexpr DWORD kOpenBufferUnits = 1 << 16;

std::string gPrinterOutput;
std::vector<RecordedPrint> gPrints;

// Pages a command asked to print without a dialog while a person is at the screen: they are
// printed together once the command is over, through one print dialog (the desktop has no
// default printer the host could pick for the person).
struct PendingPrint {
  AVDoc doc = nullptr;
  std::vector<ASInt32> pages;
};
std::vector<PendingPrint> gPending;
UINT_PTR gPendingTimer = 0;

// Prints the pages into the printer context in one job; false with the reason.
bool PrintPagesInto(HDC dc, AVDocRec& view, const std::vector<ASInt32>& pages, std::string& why) {
  const std::string name = platform::Utf16ToUtf8(view.title);
  const DOCINFOA info{sizeof(DOCINFOA), name.c_str(), nullptr, nullptr, 0};
  if (StartDocA(dc, &info) <= 0) {
    why = "the print job cannot start";
    return false;
  }
  for (const ASInt32 index : pages) {
    PDPage page = impl::PDDocAcquirePage(view.pdDoc, index);
    try {
      if (StartPage(dc) <= 0) throw std::runtime_error("the printer refused a page");
      render::PageRender::PrintPage(page, dc);
      EndPage(dc);
    } catch (const std::exception& e) {
      impl::PDPageRelease(page);
      AbortDoc(dc);
      why = e.what();
      return false;
    }
    impl::PDPageRelease(page);
  }
  if (EndDoc(dc) <= 0) {
    why = "the printed file cannot be written";
    return false;
  }
  return true;
}

// The person picks the printer (or a PDF file) for the pages waiting, and they are printed;
// what could not be printed is said.
void PrintPendingPages(HWND, UINT, UINT_PTR, DWORD) {
  KillTimer(nullptr, gPendingTimer);
  gPendingTimer = 0;
  std::vector<PendingPrint> pending;
  pending.swap(gPending);
  for (PendingPrint& job : pending) {
    AVDocRec* view = nullptr;
    try {
      view = &view::CheckedDoc(job.doc, "AVDocPrintPagesWithParams");
    } catch (const HostError&) {
      RethrowIfFatal();
      continue;  // closed meanwhile
    }
    std::sort(job.pages.begin(), job.pages.end());
    job.pages.erase(std::unique(job.pages.begin(), job.pages.end()), job.pages.end());
    PRINTDLGW request{};
    request.lStructSize = sizeof request;
    request.Flags = PD_ALLPAGES | PD_RETURNDC;
    request.nMinPage = 1;
    request.nMaxPage =
        static_cast<WORD>(std::min<ASInt32>(impl::PDDocGetNumPages(view->pdDoc), 0xFFFF));
    if (!PrintDlgW(&request) || request.hDC == nullptr) {
      gPrints.push_back({"", job.pages.front(), job.pages.back(), false});
      continue;  // the person cancelled
    }
    // A range chosen in the dialog keeps the waiting pages inside it.
    std::vector<ASInt32> pages;
    for (const ASInt32 page : job.pages)
      if ((request.Flags & PD_PAGENUMS) == 0 ||
          (page + 1 >= request.nFromPage && page + 1 <= request.nToPage))
        pages.push_back(page);
    std::string why;
    bool printed = false;
    if (pages.empty()) {
      AbortDoc(request.hDC);
      why = "none of the pages to print is in the range chosen";
    } else {
      try {
        printed = PrintPagesInto(request.hDC, *view, pages, why);
      } catch (const HostError& e) {
        // Out of memory or cancelled: the job is dropped and the caller told.
        if (IsOutOfMemoryOrCancel(e.Code())) {
          AbortDoc(request.hDC);
          DeleteDC(request.hDC);
          throw;
        }
        why = e.what();
      }
    }
    std::string failure;
    // Where the pages went, said once they are there.
    const std::string file = platform::PrintDialogOutput();
    if (!platform::FinishPrintJob(request.hDC, printed, failure) && printed) {
      printed = false;
      why = failure;
    }
    DeleteDC(request.hDC);
    gPrints.push_back({"", job.pages.front(), job.pages.back(), printed});
    const std::string count =
        std::to_string(pages.size()) + (pages.size() == 1 ? " page" : " pages");
    const std::string message = !printed       ? "Nothing was printed: " + why + "."
                                : file.empty() ? "Sent " + count + " to the printer"
                                               : "Printed " + count + " to " + file;
    try {
      impl::AVAlertNote(message.c_str());
    } catch (const HostError&) {
      RethrowIfFatal();  // the pages are printed: a note that cannot be shown is no failure
    }
  }
}

const AVOpenSaveDialogParamsRec& Params(AVOpenSaveDialogParams params, const char* call) {
  if (params == nullptr || params->size < sizeof(AVOpenSaveDialogParamsRec))
    cos::BadParameter(call, "no dialog parameters of this size");
  return *params;
}

std::u16string Title(const AVOpenSaveDialogParamsRec& params) {
  return params.windowTitle != nullptr ? std::u16string(impl::ASTextGetUnicode(params.windowTitle))
                                       : std::u16string();
}

std::u16string StartFolder(const AVOpenSaveDialogParamsRec& params) {
  return params.initialPathName != nullptr ? platform::Utf8ToUtf16(params.initialPathName->path)
                                           : std::u16string();
}

// The filter of the common dialog: description NUL patterns NUL ..., NUL at the end; the
// patterns of a filter are "*." and its extensions (blanks around them dropped), joined by ";".
std::u16string FilterText(const AVOpenSaveDialogParamsRec& params) {
  std::u16string filter;
  for (ASUns16 i = 0; params.fileFilters != nullptr && i < params.numFileFilters; ++i) {
    const AVFileFilterRec* entry = params.fileFilters[i];
    if (entry == nullptr) continue;
    std::u16string patterns;
    for (ASUns16 k = 0; entry->fileDescs != nullptr && k < entry->numFileDescs; ++k) {
      const char* field = entry->fileDescs[k].extension;
      std::string extension(field, strnlen(field, sizeof entry->fileDescs[k].extension));
      const auto first = extension.find_first_not_of(' ');
      extension = first == std::string::npos
                      ? std::string()
                      : extension.substr(first, extension.find_last_not_of(' ') - first + 1);
      if (extension.empty()) continue;
      if (!patterns.empty()) patterns += u';';
      patterns += u"*." + platform::Utf8ToUtf16(extension);
    }
    if (patterns.empty()) continue;
    if (entry->filterDescription != nullptr)
      filter += impl::ASTextGetUnicode(entry->filterDescription);
    filter += u'\0' + patterns + u'\0';
  }
  if (filter.empty() || (params.flags & kAVOpenSaveAllowAllFlag) != 0)
    filter += std::u16string(u"All Files (*.*)") + u'\0' + u"*.*" + u'\0';
  return filter;
}

// The paths of an open dialog's answer: one path, or with several files allowed the folder
// and each name.
std::vector<std::u16string> ChosenPaths(const std::u16string& buffer, const OPENFILENAMEW& request,
                                        bool several) {
  const std::u16string first = buffer.c_str();
  if (!several || request.nFileOffset == 0 || request.nFileOffset <= first.size()) return {first};
  std::vector<std::u16string> paths;
  std::u16string folder = first;
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  for (std::size_t at = first.size() + 1; at < buffer.size() && buffer[at] != 0;) {
    const std::u16string name = buffer.c_str() + at;
    paths.push_back(folder + name);
    at += name.size() + 1;
  }
  return paths;
}

}  // namespace

void SetHostPrinterOutput(const std::string& path) { gPrinterOutput = path; }

std::vector<RecordedPrint> TakeRecordedPrints() {
  std::vector<RecordedPrint> prints;
  prints.swap(gPrints);
  return prints;
}

namespace impl {

ASBool AVAppOpenDialog(AVOpenSaveDialogParams params, ASFileSys* outFileSys, ASPathName** outPaths,
                       ASUns16* numPaths, ASInt16* /*ioChosenFilter*/) {
  const AVOpenSaveDialogParamsRec& p = Params(params, "AVAppOpenDialog");
  if (outPaths == nullptr) cos::BadParameter("AVAppOpenDialog", "no place for the paths");
  *outPaths = nullptr;
  if (numPaths != nullptr) *numPaths = 0;
  const bool several = (p.flags & kAVOpenSaveAllowMultiple) != 0;
  const std::u16string title = Title(p);
  const std::u16string folder = StartFolder(p);
  const std::u16string filter = FilterText(p);
  std::u16string buffer(kOpenBufferUnits, u'\0');
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.lpstrFilter = filter.c_str();
  request.lpstrFile = buffer.data();
  request.nMaxFile = kOpenBufferUnits;
  request.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  request.lpstrTitle = title.empty() ? nullptr : title.c_str();
  request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | (several ? OFN_ALLOWMULTISELECT : 0);
  if (!GetOpenFileNameW(&request)) return false;
  const std::vector<std::u16string> chosen = ChosenPaths(buffer, request, several);
  if (chosen.empty()) return false;
  auto* list = static_cast<ASPathName*>(ASmalloc(chosen.size() * sizeof(ASPathName)));
  if (list == nullptr) Raise(kASErrNoMemory);
  std::size_t made = 0;
  try {
    for (; made < chosen.size(); ++made)
      list[made] = NewPathName(platform::Utf16ToUtf8(chosen[made]));
  } catch (...) {
    for (std::size_t i = 0; i < made; ++i) ASFileSysReleasePath(nullptr, list[i]);
    ASfree(list);
    throw;
  }
  *outPaths = list;
  if (numPaths != nullptr) *numPaths = static_cast<ASUns16>(chosen.size());
  if (outFileSys != nullptr) *outFileSys = ASGetDefaultFileSys();
  return true;
}

ASBool AVAppChooseFolderDialog(AVOpenSaveDialogParams params, ASFileSys* outFileSys,
                               ASPathName* outPath) {
  const AVOpenSaveDialogParamsRec& p = Params(params, "AVAppChooseFolderDialog");
  if (outPath == nullptr) cos::BadParameter("AVAppChooseFolderDialog", "no place for the path");
  *outPath = nullptr;
  const std::u16string title = Title(p);
  const BROWSEINFOW request{nullptr, nullptr, title.empty() ? nullptr : title.c_str(), 0};
  PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&request);
  if (folder == nullptr) return false;
  char16_t path[MAX_PATH] = {};
  const bool got = SHGetPathFromIDListW(folder, path);
  CoTaskMemFree(folder);
  if (!got) return false;
  *outPath = NewPathName(platform::Utf16ToUtf8(path));
  if (outFileSys != nullptr) *outFileSys = ASGetDefaultFileSys();
  return true;
}

// Prints the pages to the printer in one job; a job that fails leaves no file behind and
// raises kASErrFileWrite. Without a destination the request is only recorded.
void AVDocPrintPagesWithParams(AVDoc doc, AVDocPrintParams params) {
  AVDocRec& view = view::CheckedDoc(doc, "AVDocPrintPagesWithParams");
  if (params == nullptr || params->size < sizeof(AVDocPrintParamsRec))
    cos::BadParameter("AVDocPrintPagesWithParams", "no print parameters of this size");
  const ASInt32 count = PDDocGetNumPages(view.pdDoc);
  const ASInt32 first = std::max<ASInt32>(params->firstPage, 0);
  const ASInt32 last =
      params->lastPage < 0 || params->lastPage >= count ? count - 1 : params->lastPage;
  RecordedPrint record{params->outputFile != nullptr ? params->outputFile : gPrinterOutput, first,
                       last, false};
  if (record.output.empty() && first <= last && platform::GetDesktop() != nullptr) {
    // A person is at the screen: the pages wait for the print dialog shown once the
    // command is over.
    auto waiting = std::find_if(gPending.begin(), gPending.end(),
                                [&](const PendingPrint& p) { return p.doc == doc; });
    if (waiting == gPending.end()) waiting = gPending.insert(gPending.end(), PendingPrint{doc, {}});
    for (ASInt32 page = first; page <= last; ++page) waiting->pages.push_back(page);
    if (gPendingTimer == 0) gPendingTimer = SetTimer(nullptr, 0, 0, &PrintPendingPages);
    return;
  }
  if (record.output.empty() || first > last) {
    gPrints.push_back(record);
    return;
  }
  HDC dc = CreateDCA(nullptr, "PDF", record.output.c_str(), nullptr);
  if (dc == nullptr) Raise(kASErrFileWrite, "the printer cannot be opened");
  const std::string name = platform::Utf16ToUtf8(view.title);
  const DOCINFOA info{sizeof(DOCINFOA), name.c_str(), nullptr, nullptr, 0};
  try {
    if (StartDocA(dc, &info) <= 0) Raise(kASErrFileWrite, "the print job cannot start");
    for (ASInt32 i = first; i <= last; ++i) {
      PDPage page = PDDocAcquirePage(view.pdDoc, i);
      try {
        if (StartPage(dc) <= 0) Raise(kASErrFileWrite, "the printer refused a page");
        render::PageRender::PrintPage(page, dc);
        EndPage(dc);
      } catch (...) {
        impl::PDPageRelease(page);
        throw;
      }
      impl::PDPageRelease(page);
    }
    if (EndDoc(dc) <= 0) Raise(kASErrFileWrite, "the printed file cannot be written");
  } catch (...) {
    AbortDoc(dc);
    DeleteDC(dc);
    gPrints.push_back(record);
    throw;
  }
  DeleteDC(dc);
  record.printed = true;
  gPrints.push_back(record);
}

}  // namespace impl
}  // namespace qs::host
