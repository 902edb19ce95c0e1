// Init and unload: the host calls init once after the handshake and unload once at quit.
#include <common/HostAlerts.h>
#include <common/HostCabinet.h>
#include <common/PageRangeSelection.h>
#include <dialogs/DictionaryDialogs.h>
#include <dialogs/DlgEditCodeDetails.h>
#include <dialogs/DlgEditCodes.h>
#include <dialogs/DlgSelectExemptionCode.h>
#include <dialogs/DlgSelectPageRange.h>
#include <dialogs/ExemptionCode.h>
#include <dialogs/OperationDialogs.h>
#include <dialogs/PreferencesDialogs.h>
#include <dialogs/PropPageCodeGroups.h>
#include <dialogs/PropPageDictionaries.h>
#include <doctoolkit/DocumentFingerprint.h>
#include <doctoolkit/InsertPosition.h>
#include <platform/DialogRegistry.h>
#include <platform/Unicode.h>
#include <shell/BatchCommands.h>
#include <shell/DlgAbout.h>
#include <shell/DlgProtectedMode.h>
#include <shell/DrawAreasTool.h>
#include <shell/PlugInMain.h>
#include <shell/PlugInMenus.h>
#include <shell/Preferences.h>
#include <shell/QuillshadeApp.h>
#include <shell/Workflow.h>

namespace {

// The page-range dialog over a settings record of its own (qshost dialog opens it so).
class CDlgSelectPageRangeOwned : public CDlgSelectPageRange {
 public:
  explicit CDlgSelectPageRangeOwned(HWND parent) : CDlgSelectPageRange(parent) {
    m_pSettings = &m_settings;
  }

 private:
  CRedactingSettings m_settings;
};

// The group editor over a copy of the first group of the code file (an empty group without
// one); the copy is the dialog's own.
class CDlgEditCodesOwned : public CDlgEditCodes {
 public:
  explicit CDlgEditCodesOwned(HWND parent) : CDlgEditCodes(parent) {
    ASCab file = CabLoadFromFileA(GetExemptionCodesFile().c_str());
    if (file != nullptr && ASCabGetType(file, "Group0") == kASValueCabinet)
      m_pCab = ASCabDup(ASCabGetCab(file, "Group0"));
    if (file != nullptr) ASCabDestroy(file);
    if (m_pCab == nullptr) m_pCab = ASCabNew();
  }
  ~CDlgEditCodesOwned() override { ASCabDestroy(m_pCab); }
};

// A property page shown in a sheet of its own. The page is held by a base made before the
// sheet, so that it outlives the sheet, which lets go of its pages as it goes.
template <typename Page>
struct PageHolder {
  Page m_page;
};

template <typename Page>
class CSinglePageSheet : private PageHolder<Page>, public CPropertySheet {
 public:
  CSinglePageSheet(HWND parent, const CString& caption) : CPropertySheet(caption, parent) {
    AddPage(&this->m_page);
  }
};

// The plug-in's dialogs, offered by template name to front ends that open one on its own.
void RegisterDialogs() {
  using qs::platform::RegisterDialogMaker;
  RegisterDialogMaker("IDD_ABOUT", [](HWND owner) { return std::make_unique<CDlgAbout>(owner); });
  RegisterDialogMaker("IDD_PROTECTED_MODE",
                      [](HWND owner) { return std::make_unique<CDlgProtectedMode>(owner); });
  RegisterDialogMaker("IDD_SELECT_PAGE_RANGE",
                      [](HWND owner) { return std::make_unique<CDlgSelectPageRangeOwned>(owner); });
  RegisterDictionaryDialogs();
  RegisterPreferencesDialogs();
  RegisterOperationDialogs();
  RegisterDialogMaker("IDD_EDIT_CODES",
                      [](HWND owner) { return std::make_unique<CDlgEditCodesOwned>(owner); });
  RegisterDialogMaker("IDD_EDIT_CODE_DETAILS",
                      [](HWND owner) { return std::make_unique<CDlgEditCodeDetails>(owner); });
  // The palette is modeless beside the document; here it is shown on its own.
  RegisterDialogMaker("IDD_SELECT_EXEMPTION_CODE",
                      [](HWND owner) { return std::make_unique<CDlgSelectExemptionCode>(owner); });
  RegisterDialogMaker("IDD_PREF_CODE_GROUPS", [](HWND owner) {
    return std::make_unique<CSinglePageSheet<CPropPageCodeGroups>>(owner, "Redacting Preferences");
  });
  RegisterDialogMaker("IDD_CODES_PAGE", [](HWND owner) {
    return std::make_unique<CSinglePageSheet<CPropPageCodes>>(owner, "Exemption Codes");
  });
  RegisterWorkflowDialogs();
}

void UnregisterDialogs() {
  UnregisterOperationDialogs();
  for (const char* name : {"IDD_ABOUT", "IDD_PROTECTED_MODE", "IDD_SELECT_PAGE_RANGE",
                           "IDD_EDIT_CODES", "IDD_EDIT_CODE_DETAILS", "IDD_SELECT_EXEMPTION_CODE",
                           "IDD_PREF_CODE_GROUPS", "IDD_CODES_PAGE"})
    qs::platform::UnregisterDialogMaker(name);
  UnregisterDictionaryDialogs();
  UnregisterPreferencesDialogs();
  UnregisterWorkflowDialogs();
}

}  // namespace

ASBool OnPluginInit() {
  RegisterDialogs();
  // The common page-range code reads page expressions through the document toolkit.
  SetPageExpressionResolver(&ParseHostDocInsertPosition);
  // Text fingerprints of PDF files are read through the document toolkit.
  InstallPdfFingerprintSource();
  // The "Redacting" menu, the help and about items and the toolbar.
  BuildPlugInMenus();
  BuildPlugInToolBar();
  // The nine batch commands, offered to the host's batch sequences, then the area-drawing tool.
  RegisterBatchCommands();
  RegisterDrawAreasTool();
  // The paths, the per-user files and the patterns; what is missing is said at once. A
  // program that links the plug-in's code in (a test program) has no plug-in file and no
  // shipped files beside it: it lays out nothing.
  const CString module = PlugInModulePath();
  if (!IsPlugInFile(module)) return true;
  theApp.InitInstance(module);
  CPropPageDictionaries::SetDictionaryFile(theApp.m_strDictionaryFile);
  if (!theApp.GetStartupProblems().empty()) {
    CString text;
    for (const CString& problem : theApp.GetStartupProblems()) text += problem + "\n";
    ShowHostNoteW(qs::platform::Utf8ToUtf16(text));
  }
  LoadLastSettings();
  return true;
}

ASBool OnPluginUnload() {
  UnregisterDialogs();
  SetPageExpressionResolver(nullptr);
  SetPdfFingerprintSource(nullptr);
  SaveLastSettings();
  CloseWorkflowDialog();
  ReleaseDrawAreasTool();
  ReleaseCurrentSettings();
  theApp.ExitInstance();
  return true;
}
