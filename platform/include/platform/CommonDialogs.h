#pragma once
// The common dialogs (open and save file, browse for folder, colour, print), headless: each
// is answered from a script of answers of its kind (first in, first out); with none left it
// is cancelled (FALSE, or a null folder). Each request is recorded with its title.
//
// With a person at the screen (SetCommonDialogsOnScreen) a file, folder or colour dialog that
// no script answers is the desktop's own chooser (the GTK view's, platform/GtkModule.h, when
// its module is loaded), modal to its owner, and answers what the person chose.

#include <optional>
#include <string>
#include <vector>

#include <platform/Dialog.h>
#include <platform/Gdi.h>
#include <platform/Strings.h>
#include <platform/Window.h>

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  LPCWSTR lpstrFilter;
  // in: the initial name; out: the chosen path, or with OFN_ALLOWMULTISELECT and several
  // files chosen the folder and then each name, each ending in a zero, and one more zero
  LPWSTR lpstrFile;
  DWORD nMaxFile;  // units of lpstrFile, the zero included
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;     // out: where the (first) name begins
  WORD nFileExtension;  // out: where the extension begins (after the dot); 0 for none
  LPCWSTR lpstrDefExt;
};
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

struct BROWSEINFOW {
  HWND hwndOwner;
  LPCWSTR pszDisplayName;
  LPCWSTR lpszTitle;
  UINT ulFlags;
};
using PIDLIST_ABSOLUTE = struct ITEMIDLIST_ABSOLUTE__*;
inline constexpr int MAX_PATH = 260;

struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  COLORREF rgbResult;  // in: the initial colour with CC_RGBINIT; out: the chosen one
  COLORREF* lpCustColors;
  DWORD Flags;
};
inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;

struct PRINTDLGW {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;  // out with PD_RETURNDC: a printer context for the device "PDF"
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
};
inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_PAGENUMS = 0x00000002;
inline constexpr DWORD PD_RETURNDC = 0x00000100;

QS_PLATFORM_API BOOL GetOpenFileNameW(OPENFILENAMEW* request);
QS_PLATFORM_API BOOL GetSaveFileNameW(OPENFILENAMEW* request);
// FNERR_BUFFERTOOSMALL after an answer that did not fit; 0 after a cancel or an answer.
QS_PLATFORM_API DWORD CommDlgExtendedError();
// Null when cancelled; free the answer with CoTaskMemFree.
QS_PLATFORM_API PIDLIST_ABSOLUTE SHBrowseForFolderW(const BROWSEINFOW* request);
// Copies the folder's path (at most MAX_PATH units with the zero).
QS_PLATFORM_API BOOL SHGetPathFromIDListW(PIDLIST_ABSOLUTE folder, LPWSTR path);
QS_PLATFORM_API void CoTaskMemFree(void* memory);
QS_PLATFORM_API BOOL ChooseColorW(CHOOSECOLORW* request);
QS_PLATFORM_API BOOL PrintDlgW(PRINTDLGW* request);

namespace qs::platform {

enum class CommonDialogKind { kOpenFile, kSaveFile, kFolder, kColor, kPrint };

struct CommonDialogAnswer {
  CStringW path;  // file or folder; print: the PDF file the job writes
  // Open: several files chosen at once (in one folder; used in place of `path` when not
  // empty). A request without OFN_ALLOWMULTISELECT gets the first.
  std::vector<CStringW> paths;
  COLORREF color = 0;
  int fromPage = 0;  // print: 0 for all pages
  int toPage = 0;
  int copies = 1;
};

// Queues the answer of the next dialog of the kind; std::nullopt queues a cancel.
QS_PLATFORM_API void ScriptCommonDialog(CommonDialogKind kind,
                                        std::optional<CommonDialogAnswer> answer);
// How many queued answers no dialog has taken yet (all kinds).
QS_PLATFORM_API std::size_t ScriptedCommonDialogsLeft();
struct CommonDialogRecord {
  CommonDialogKind kind;
  std::string title;  // UTF-8
  bool answered = false;
};
// Every request since the last call, in order; empties the record.
QS_PLATFORM_API std::vector<CommonDialogRecord> TakeCommonDialogs();
// Forgets the record and the scripts.
QS_PLATFORM_API void ResetCommonDialogs();
// While on (off at start), a dialog with no scripted answer left is shown to the person when
// the screen's module is loaded and started (the print dialog: when a desktop is set);
// otherwise, or with no screen, it is cancelled.
QS_PLATFORM_API void SetCommonDialogsOnScreen(bool onScreen);
// Where the pages of the print dialog answered last go: the PDF file printed to, or empty
// when they go to a printer of the desktop.
QS_PLATFORM_API std::string PrintDialogOutput();

}  // namespace qs::platform
