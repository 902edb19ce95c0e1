/*
 * Shows the host's open and folder dialogs and the Windows file dialog, and hands back what the
 * user chose as path strings. A host dialog gets a parameter record whose title, start path and
 * filters are host objects made just before the call and released after it; the chosen path names
 * are turned into display text and then released too. Filter strings hold pairs of description and
 * patterns with | between them, which ParseFileFilters turns into the host's records. The last two
 * functions print a document and minimize the host window.
 */
#include <common/HostFileDialogs.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include <common/HostOwners.h>
#include <common/HostPaths.h>
#include <common/HostText.h>
#include <common/TextEncoding.h>
#include <platform/AfxDialog.h>
#include <platform/Unicode.h>
#include <platform/Window.h>

namespace {

constexpr char16_t kPdfFilter[] = u"PDF Document (*.pdf)|*.pdf; *.pdf|All Files (*.*)|*.*||";
constexpr char kPdfBrowseFilter[] = "PDF Documents (*.pdf)|*.pdf|All Files (*.*)|*.*||";
// The name buffer of BrowseForFiles, in characters.
constexpr DWORD kBrowseBufferUnits = 1000000;

// The pieces of a text split at `separator`, empty ones dropped.
template <typename Text>
std::vector<Text> Pieces(const Text& text, typename Text::value_type separator) {
  std::vector<Text> pieces;
  std::size_t at = 0;
  // After the last piece `at` is size() + 1, which ends the loop. "a||b" gives "a" and "b": at the
  // second separator end equals at, and nothing is stored.
  while (at <= text.size()) {
    std::size_t end = text.find(separator, at);
    if (end == Text::npos) end = text.size();
    if (end > at) pieces.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return pieces;
}

ASUns32 OpenDialogFlags(bool filtered, bool severalFiles) {
  ASUns32 flags = kAVOpenSaveAllowForeignFileSystems;
  if (severalFiles) flags |= kAVOpenSaveAllowMultiple;
  if (!filtered) flags |= kAVOpenSaveAllowAllFlag;
  return flags;
}

}  // namespace

AVFileFilter* ParseFileFilters(const char16_t* filter, ASUns16& count) {
  count = 0;
  if (filter == nullptr) return nullptr;
  // Dropping empty pieces removes the closing ||, but descriptions must not be empty, or the
  // pairing shifts: "A|*.a||*.b" gives A, *.a and *.b, so *.b has no partner and is ignored.
  const std::vector<CStringW> pieces = Pieces(CStringW(filter), u'|');
  const std::size_t pairs = std::min<std::size_t>(pieces.size() / 2, 0xFFFF);
  if (pairs == 0) return nullptr;
  auto* list = new AVFileFilter[pairs]();
  for (std::size_t i = 0; i < pairs; ++i) {
    CString patterns;
    WideToAnsi(pieces[2 * i + 1], patterns);
    // "*.jpg;*.png" becomes "jpg;png" and then two extensions, since the records hold them without
    // wildcard and dot. "*.*" becomes "*".
    for (std::size_t at; (at = patterns.find("*.")) != CString::npos;) patterns.erase(at, 2);
    const std::vector<CString> extensions = Pieces(patterns, ';');
    auto* entry = new AVFileFilterRec{};
    list[i] = entry;
    count = static_cast<ASUns16>(i + 1);
    entry->numFileDescs = static_cast<ASUns16>(std::min<std::size_t>(extensions.size(), 0xFFFF));
    entry->fileDescs = new AVFileDescRec[entry->numFileDescs]();
    // The records start zeroed, so a short extension is padded with zeros; one longer than the
    // field is cut to its size.
    for (ASUns16 k = 0; k < entry->numFileDescs; ++k)
      std::memcpy(entry->fileDescs[k].extension, extensions[k].data(),
                  std::min(extensions[k].size(), sizeof entry->fileDescs[k].extension));
    entry->filterDescription = MakeHostTextW(pieces[2 * i]);
  }
  return list;
}

// Takes the list and the count that ParseFileFilters gave. The pointer is set to null at the end,
// so a second call does nothing.
void FreeFileFilters(AVFileFilter*& filters, ASUns16 count) {
  if (filters == nullptr) return;
  for (ASUns16 i = 0; i < count; ++i) {
    if (filters[i] == nullptr) continue;
    if (filters[i]->filterDescription != nullptr) ASTextDestroy(filters[i]->filterDescription);
    delete[] filters[i]->fileDescs;
    delete filters[i];
  }
  delete[] filters;
  filters = nullptr;
}

bool OpenFilesDialog(const CStringW& title, CStringArrayW& paths, const char16_t* filter,
                     const CStringW& startFolder, bool severalFiles) {
  paths.clear();
  AVOpenSaveDialogParamsRec params{};
  params.size = sizeof params;
  const bool filtered = filter != nullptr && filter[0] != 0;
  params.flags = OpenDialogFlags(filtered, severalFiles);
  params.initialFileSys = ASGetDefaultFileSys();
  // Everything the dialog is given is released on every way out.
  struct Given {
    // Held by reference, so the destructor sees what is put into the record later. A field still
    // null when an error is raised was never acquired and is passed over.
    AVOpenSaveDialogParamsRec& params;
    ~Given() {
      FreeFileFilters(params.fileFilters, params.numFileFilters);
      if (params.initialPathName != nullptr)
        ASFileSysReleasePath(params.initialFileSys, params.initialPathName);
      if (params.windowTitle != nullptr) ASTextDestroy(params.windowTitle);
    }
  } given{params};
  params.windowTitle = MakeHostTextW(title);
  // The call replaces params.initialFileSys with the file system that made the path, and the
  // destructor releases the path through that same field.
  if (!startFolder.empty())
    params.initialPathName = AcquireHostPathWithFileSys(startFolder, params.initialFileSys);
  if (filtered) params.fileFilters = ParseFileFilters(filter, params.numFileFilters);

  ASFileSys fileSys = nullptr;
  ASPathName* chosen = nullptr;
  ASUns16 chosenCount = 0;
  // A cancelled dialog leaves `paths` empty and so returns false. A chosen path without display
  // text is left out, so false can also follow a choice.
  if (AVAppOpenDialog(&params, &fileSys, &chosen, &chosenCount, nullptr) && chosen != nullptr) {
    for (ASUns16 i = 0; i < chosenCount; ++i) {
      HostTextOwner text(ASTextNew());
      if (ASFileSysDisplayASTextFromPath(fileSys, chosen[i], nullptr, text.get()) == 0)
        paths.push_back(HostTextToWide(text.get()));
    }
  }
  // The array and the path names in it come from the host: the names go back through the dialog's
  // file system, then the array itself is freed.
  if (chosen != nullptr) {
    for (ASUns16 i = 0; i < chosenCount; ++i) ASFileSysReleasePath(fileSys, chosen[i]);
    ASfree(chosen);
  }
  return !paths.empty();
}

bool OpenFileDialog(const CStringW& title, CStringW& path, const char16_t* filter,
                    const CStringW& startFolder) {
  CStringArrayW paths;
  const bool chosen = OpenFilesDialog(title, paths, filter, startFolder, true);
  if (chosen) path = paths.front();
  return chosen;
}

bool OpenPdfFileDialog(const CStringW& title, CStringW& path, const CStringW& startFolder) {
  return OpenFileDialog(title, path, kPdfFilter, startFolder);
}

bool ChooseFolderDialogA(const CString& title, CString& folder) {
  AVOpenSaveDialogParamsRec params{};
  params.size = sizeof params;
  params.initialFileSys = ASGetDefaultFileSys();
  HostTextOwner titleText(MakeHostText(title));
  params.windowTitle = titleText.get();
  PathNameOwner start(ASFileSysCreatePathName(params.initialFileSys, ASAtomFromString("Cstring"),
                                              folder.c_str(), nullptr),
                      params.initialFileSys);
  params.initialPathName = start.get();
  ASFileSys fileSys = nullptr;
  ASPathName chosen = nullptr;
  const bool result = AVAppChooseFolderDialog(&params, &fileSys, &chosen);
  // On cancel `folder` keeps its old value. After a choice it is cleared first, so it is empty,
  // with true returned, when the host gives no display text.
  if (result && chosen != nullptr) {
    PathNameOwner owned(chosen, fileSys);
    folder.clear();
    if (char* text = ASFileSysDisplayStringFromPath(fileSys, chosen)) {
      folder = text;
      ASfree(text);
    }
  }
  return result;
}

bool ChooseFolderDialogW(const CStringW& title, CStringW& folder) {
  AVOpenSaveDialogParamsRec params{};
  params.size = sizeof params;
  params.initialFileSys = ASGetDefaultFileSys();
  HostTextOwner titleText(MakeHostTextW(title));
  params.windowTitle = titleText.get();
  // The start path and its file system must belong together, so the one AcquireHostPathWithFileSys
  // picks goes both to the owner and into the record.
  ASFileSys startFileSys = params.initialFileSys;
  ASPathName startPath = AcquireHostPathWithFileSys(folder, startFileSys);
  PathNameOwner start(startPath, startFileSys);
  params.initialFileSys = startFileSys;
  params.initialPathName = start.get();
  ASFileSys fileSys = nullptr;
  ASPathName chosen = nullptr;
  const bool result = AVAppChooseFolderDialog(&params, &fileSys, &chosen);
  if (result && chosen != nullptr) {
    PathNameOwner owned(chosen, fileSys);
    HostTextOwner text(ASTextNew());
    folder.clear();
    if (ASFileSysDisplayASTextFromPath(fileSys, chosen, nullptr, text.get()) == 0)
      folder = HostTextToWide(text.get());
  }
  return result;
}

bool BrowseForFiles(CStringArray& paths, const char* defaultExtension, const char* filter,
                    const CString& startFolder) {
  paths.clear();
  if (filter == nullptr) return false;
  CFileDialog dialog(TRUE, defaultExtension, "",
                     OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING,
                     filter, nullptr, 0, TRUE);
  // All chosen names share this one buffer, hence its size. The dialog holds bare pointers to it
  // and to initialFolder, so both must live until the dialog is done with them.
  CStringW buffer(kBrowseBufferUnits, u'\0');
  dialog.m_ofn.lpstrFile = buffer.data();
  dialog.m_ofn.nMaxFile = kBrowseBufferUnits;
  const CStringW initialFolder = qs::platform::Utf8ToUtf16(startFolder);
  dialog.m_ofn.lpstrInitialDir = initialFolder.c_str();
  if (dialog.DoModal() != IDOK) return false;
  for (POSITION at = dialog.GetStartPosition(); at != nullptr;)
    paths.push_back(dialog.GetNextPathName(at));
  return true;
}

bool BrowseForPdfFiles(CStringArray& paths, const CString& startFolder) {
  return BrowseForFiles(paths, "*.pdf", kPdfBrowseFilter, startFolder);
}

void PrintDocumentPages(AVDoc doc, ASInt32 lastPage) {
  if (doc == nullptr) return;
  AVDocPrintParamsRec params{};
  params.size = sizeof params;
  params.interactive = false;
  params.cancelDialog = true;
  params.firstPage = 0;
  params.lastPage = lastPage;
  params.psLevel = 1;
  AVDocPrintPagesWithParams(doc, &params);
}

void MinimizeHostWindow() {
  if (HWND window = FindWindowW(u"AcrobatSDIWIndow", nullptr)) ShowWindow(window, SW_MINIMIZE);
}
