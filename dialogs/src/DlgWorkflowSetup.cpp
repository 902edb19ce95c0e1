/*
 * Edits the settings of the redacting workflow: three folders, automatic markup with a dictionary,
 * and which marks to remove afterwards. OnInitDialog copies m_settings into the controls,
 * UpdateEnabledStates keeps dependent controls in line with their check boxes, and OnOK checks the
 * input and copies it back. The caller fills m_settings before DoModal and should take it over
 * only after IDOK, because Browse and a refused OK can already have changed parts of it.
 */
#include <dialogs/DlgWorkflowSetup.h>
#include <dialogs/UnreadableUserFile.h>

#include <common/HostCabinet.h>
#include <common/HostFileDialogs.h>
#include <common/HostPaths.h>
#include <common/HostViews.h>
#include <common/StringTable.h>
#include <common/UserFiles.h>
#include <engine/MarkupDictionaryWords.h>
#include <platform/Controls.h>
#include <resources/DialogTemplates.h>

#include "DialogText.h"

namespace {

constexpr std::uint32_t kIdsDefaultDictionaryName = 3143;

// The text of the combo box's item (empty for none).
CStringW ComboItemText(HWND combo, LRESULT index) {
  // The length reported leaves out the terminating null that CB_GETLBTEXT writes, so the buffer
  // gets one more unit and is trimmed afterwards: a name of 5 units uses a buffer of 6 and ends as
  // 5. An invalid index gives CB_ERR, which is negative, and so an empty text.
  const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return CStringW();
  CStringW text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

CDlgWorkflowSetup::CDlgWorkflowSetup(HWND parent)
    : CDialog(FindDialogTemplate(IDD_WORKFLOW_SETUP), parent),
      m_strDictionaryFile(GetUserDictionaryFile()) {}

BOOL CDlgWorkflowSetup::OnInitDialog() {
  CDialog::OnInitDialog();
  qs::dialogs::SetWindowTextOf(GetDlgItem(IDC_INPUT_FOLDER), m_settings.InputFolder);
  qs::dialogs::SetWindowTextOf(GetDlgItem(IDC_OUTPUT_FOLDER), m_settings.OutputFolder);
  qs::dialogs::SetWindowTextOf(GetDlgItem(IDC_SKIP_FOLDER), m_settings.SkipFolder);
  Check(m_hWnd, IDC_MARKUP_ON_OPENING, m_settings.PerformMarkup);
  Check(m_hWnd, IDC_REMOVE_MARKUP, m_settings.RemoveMarkup);
  Check(m_hWnd, IDC_REMOVE_HIGHLIGHT, m_settings.RemoveHighlightAfter);
  Check(m_hWnd, IDC_WORKFLOW_REMOVE_CROSSOUT, m_settings.RemoveCrossoutAfter);
  Check(m_hWnd, IDC_WORKFLOW_REMOVE_UNDERLINE, m_settings.RemoveUnderlineAfter);
  Check(m_hWnd, IDC_WORKFLOW_REMOVE_RECTANGLE, m_settings.RemoveRectangleAfter);
  Check(m_hWnd, IDC_AUTO_SET_TOOL, m_settings.AutoSetTool);
  Check(m_hWnd, IDC_AUTO_SHOW_COMMENTS, m_settings.AutoShowComments);
  // The list and the check boxes have to be filled before UpdateEnabledStates, which works from
  // what the controls show and not from m_settings.
  LoadDictionaryList();
  UpdateEnabledStates();
  return TRUE;
}

// The dictionaries "Dict0" to "Dict<NumGroups - 1>" of the file, in that order.
void CDlgWorkflowSetup::LoadDictionaryList() {
  HWND combo = GetDlgItem(IDC_WORKFLOW_DICTIONARY);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  CString unreadable;
  ASCab file = LoadUserCabinetFile(m_strDictionaryFile, unreadable);
  CUnreadableUserFile unread("dictionary file");
  unread.Set(m_strDictionaryFile, unreadable);
  unread.Tell(
      "Its dictionaries cannot be listed or used until it is mended or moved away; the "
      "file is left as it is.");
  // An empty cabinet takes the place of a file that gave none. NumGroups then reads as 0, the loop
  // adds nothing, and the clean-up below needs no special case.
  if (file == nullptr) file = ASCabNew();
  try {
    const ASInt32 count = ASCabGetInt(file, "NumGroups", 0);
    const CString defaultName = LoadStringResource(kIdsDefaultDictionaryName);
    for (ASInt32 i = 0; i < count; ++i) {
      const CString key = "Dict" + std::to_string(i);
      ASCab dictionary = ASCabGetCab(file, key.c_str());
      // A gap does not end the list: with NumGroups 3 and no "Dict1", the combo box still gets
      // "Dict0" and "Dict2".
      if (dictionary == nullptr) continue;
      CString name;
      // A dictionary stored without a name is listed under the default one.
      CabGetString(name, "Name", dictionary, defaultName.c_str());
      const CStringW wide = qs::platform::Utf8ToUtf16(name);
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
  } catch (...) {
    // The file cabinet belongs to this method and is freed on both paths. The dictionaries fetched
    // from it are part of it and must not be destroyed on their own.
    ASCabDestroy(file);
    throw;
  }
  ASCabDestroy(file);
  // The saved dictionary is looked up by name among the items, so their order in the combo box
  // does not matter. If it is no longer there nothing is selected, and OnOK asks for a choice when
  // markup is on.
  const CStringW wanted = qs::platform::Utf8ToUtf16(m_settings.Dictionary);
  // The list's exact search ignores case; the settings name one dictionary exactly.
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (ComboItemText(combo, i) == wanted) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      break;
    }
  }
}

// Greys out what has no effect at the moment: the dictionary without markup on opening, and the
// four kinds of mark without removal. The boxes are disabled but not cleared, so their states come
// back when the main box is checked again.
void CDlgWorkflowSetup::UpdateEnabledStates() {
  EnableWindow(GetDlgItem(IDC_WORKFLOW_DICTIONARY), Checked(m_hWnd, IDC_MARKUP_ON_OPENING));
  const bool remove = Checked(m_hWnd, IDC_REMOVE_MARKUP);
  for (int id : {IDC_REMOVE_HIGHLIGHT, IDC_WORKFLOW_REMOVE_CROSSOUT, IDC_WORKFLOW_REMOVE_UNDERLINE,
                 IDC_WORKFLOW_REMOVE_RECTANGLE})
    EnableWindow(GetDlgItem(id), remove);
}

// Lets the person pick a folder for one field and stores the result in the settings and in the
// field.
void CDlgWorkflowSetup::Browse(int textId, const char* title, CString& folder) {
  // The chooser starts from what the field holds, typed or chosen.
  folder = qs::dialogs::TrimBlanks(qs::dialogs::WindowTextOf(GetDlgItem(textId)));
  // The chooser works on a copy, so that cancelling it leaves the folder at the text of the field.
  CString chosen = folder;
  if (ChooseFolderDialogA(title, chosen)) {
    folder = chosen;
    qs::dialogs::SetWindowTextOf(GetDlgItem(textId), folder);
  }
  UpdateEnabledStates();
}

BOOL CDlgWorkflowSetup::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_BROWSE_INPUT:
        Browse(IDC_INPUT_FOLDER, "Select input folder:", m_settings.InputFolder);
        return TRUE;
      case IDC_BROWSE_OUTPUT:
        Browse(IDC_OUTPUT_FOLDER, "Select output folder:", m_settings.OutputFolder);
        return TRUE;
      case IDC_BROWSE_SKIP:
        Browse(IDC_SKIP_FOLDER,
               "Select \"Skip\" folder where to move file that you want to process later:",
               m_settings.SkipFolder);
        return TRUE;
      case IDC_MARKUP_ON_OPENING:
      // Both boxes govern other controls, so a click on either one has to refresh the enabled
      // states at once.
      case IDC_REMOVE_MARKUP:
        UpdateEnabledStates();
        return TRUE;
      case IDC_WORKFLOW_PREFERENCES:
        ExecuteHostMenuItem("KRVN:QuillshadePreferences");
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Checks the input step by step. Each refusal returns before EndDialog, which keeps the dialog
// open with everything the person entered.
void CDlgWorkflowSetup::OnOK() {
  const bool markup = Checked(m_hWnd, IDC_MARKUP_ON_OPENING);
  HWND combo = GetDlgItem(IDC_WORKFLOW_DICTIONARY);
  if (markup) {
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // A dictionary is demanded only when markup on opening is checked. Otherwise the stored name
    // is left as it was and is selected again the next time.
    if (selected == CB_ERR) {
      AfxMessageBox("Please select a dictionary to use for redacting markup.", MB_OK);
      return;
    }
    m_settings.Dictionary = qs::platform::Utf16ToUtf8(ComboItemText(combo, selected));
  }
  m_settings.PerformMarkup = markup;
  // The folders as the fields hold them: chosen, or typed.
  const struct {
    int id;
    CString* folder;
    const char* what;
  } fields[] = {{IDC_INPUT_FOLDER, &m_settings.InputFolder, "input folder"},
                {IDC_OUTPUT_FOLDER, &m_settings.OutputFolder, "output folder"},
                {IDC_SKIP_FOLDER, &m_settings.SkipFolder, "\"Skip\" folder"}};
  // All three folders are stored before the first one is checked, because the checks below,
  // FolderProblem included, read them from m_settings.
  for (const auto& field : fields)
    *field.folder = qs::dialogs::TrimBlanks(qs::dialogs::WindowTextOf(GetDlgItem(field.id)));
  if (m_settings.InputFolder.empty()) {
    AfxMessageBox("Please select an input folder.", MB_OK);
    return;
  }
  if (m_settings.OutputFolder.empty()) {
    AfxMessageBox("Please select an output folder.", MB_OK);
    return;
  }
  if (m_settings.SkipFolder.empty()) {
    AfxMessageBox("Please select a \"Skip\" folder to place files for later processing.", MB_OK);
    return;
  }
  for (const auto& field : fields) {
    // Runs after the tests for empty fields, so the message has a path to show. Focus goes to the
    // first field that fails, in the order input, output, skip.
    if (!HostFolderExists(*field.folder)) {
      AfxMessageBox("The " + CString(field.what) + " \"" + *field.folder +
                        "\" does not exist. Please choose or type an existing folder.",
                    MB_OK);
      ::SetFocus(GetDlgItem(field.id));
      return;
    }
  }
  // An empty text means that the folders can be used together; any other text is shown to the
  // person as it is.
  const CString nested = m_settings.FolderProblem();
  if (!nested.empty()) {
    AfxMessageBox(nested.c_str(), MB_OK);
    return;
  }
  // The four kinds are stored even while removal is off and their boxes are disabled, so that the
  // choice is kept for later.
  m_settings.RemoveMarkup = Checked(m_hWnd, IDC_REMOVE_MARKUP);
  m_settings.RemoveHighlightAfter = Checked(m_hWnd, IDC_REMOVE_HIGHLIGHT);
  m_settings.RemoveCrossoutAfter = Checked(m_hWnd, IDC_WORKFLOW_REMOVE_CROSSOUT);
  m_settings.RemoveUnderlineAfter = Checked(m_hWnd, IDC_WORKFLOW_REMOVE_UNDERLINE);
  m_settings.RemoveRectangleAfter = Checked(m_hWnd, IDC_WORKFLOW_REMOVE_RECTANGLE);
  m_settings.AutoSetTool = Checked(m_hWnd, IDC_AUTO_SET_TOOL);
  m_settings.AutoShowComments = Checked(m_hWnd, IDC_AUTO_SHOW_COMMENTS);
  EndDialog(IDOK);
}
