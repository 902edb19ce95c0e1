/*
 * Edits a list of words to exclude, one per line in a rich edit, with a check box that turns the
 * list on. The caller's values come in through m_strExcludeWords and m_bUseExcludeWords, and only
 * OnOK writes them. Clearing or loading therefore changes just the edit until the user confirms.
 */
#include <dialogs/PropertyPageExcludeWords.h>

#include <common/HostAlerts.h>
#include <common/RegexUtils.h>
#include <common/RichEditText.h>
#include <common/TextFileRead.h>
#include <common/TextFileWrite.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <resources/DialogTemplates.h>

namespace {

constexpr const char* kFilter = "Text File (*.txt)|*.txt|All Files (*.*)|*.*||";
constexpr int kMostCharacters = 1000000;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Text made up of blanks alone moves first up to end and gives an empty string.
CStringW TrimmedW(const CStringW& text) {
  size_t first = 0;
  size_t end = text.size();
  while (first < end && IsBlank(text[first])) ++first;
  while (end > first && IsBlank(text[end - 1])) --end;
  return text.substr(first, end - first);
}

}  // namespace

CPropertyPageExcludeWords::CPropertyPageExcludeWords(HWND parent)
    : CDialog(FindDialogTemplate(IDD_EXCLUDE_WORDS), parent) {}

BOOL CPropertyPageExcludeWords::OnInitDialog() {
  HWND edit = GetDlgItem(IDC_EXCLUDE_WORDS);
  // A rich edit otherwise stops typing and pasting at a much lower limit, too low for a long word
  // list.
  SendMessageW(edit, EM_EXLIMITTEXT, 0, kMostCharacters);
  SetRichEditText(edit, m_strExcludeWords);
  CheckDlgButton(m_hWnd, IDC_USE_EXCLUDE_WORDS, m_bUseExcludeWords ? BST_CHECKED : BST_UNCHECKED);
  UpdateEnabledStates();
  return CDialog::OnInitDialog();
}

void CPropertyPageExcludeWords::UpdateEnabledStates() {
  EnableWindow(GetDlgItem(IDC_EXCLUDE_WORDS),
               IsDlgButtonChecked(m_hWnd, IDC_USE_EXCLUDE_WORDS) == BST_CHECKED);
}

BOOL CPropertyPageExcludeWords::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_USE_EXCLUDE_WORDS:
        UpdateEnabledStates();
        return TRUE;
      case IDC_CLEAR_ALL:
        SetRichEditText(GetDlgItem(IDC_EXCLUDE_WORDS), CStringW());
        return TRUE;
      case IDC_SAVE_WORDS:
        SaveToText();
        return TRUE;
      case IDC_LOAD_WORDS:
        LoadFromText();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CPropertyPageExcludeWords::SaveToText() {
  CFileDialog chooser(FALSE, "*.txt", "Exclude Words", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                      kFilter, this);
  if (chooser.DoModal() != IDOK) return;
  CStringW text;
  GetRichEditText(GetDlgItem(IDC_EXCLUDE_WORDS), text);
  bool written = false;
  try {
    CTextFileWrite file;
    if (file.Open(chooser.GetPathName(), CTextFileBase::kEncodingUtf8, false)) {
      file.WriteTextW(text);
      file.Close();
      // Set only after Close, so a failure while writing or closing also leads to the message
      // below.
      written = true;
    }
  } catch (const CTextFileException&) {
    written = false;
  }
  if (!written)
    AfxMessageBox("Can't create output file. Please specify a different file name or folder.",
                  MB_OK);
}

void CPropertyPageExcludeWords::LoadFromText() {
  CFileDialog chooser(TRUE, "txt", "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, this);
  if (chooser.DoModal() != IDOK) return;
  CTextFileRead file;
  // Words are collected here first, so a read error halfway leaves the edit untouched.
  CStringW collected;
  bool read = false;
  try {
    if (file.OpenA(chooser.GetPathName())) {
      CStringW line;
      while (file.ReadLineW(line)) {
        CStringW word = TrimmedW(line);
        // Trimming took carriage returns off the ends only; this removes those inside the line.
        std::erase(word, u'\r');
        // Each word brings its own line break in front, so the first one starts a new line after
        // the existing text. A file with "alpha", an empty line and " beta " added to "gamma"
        // gives gamma, alpha and beta on three lines.
        if (!word.empty()) collected += u'\n' + word;
      }
      read = true;
    }
  } catch (const CTextFileException&) {
    read = false;
  }
  if (!read) {
    ShowHostNoteW(u"Cannot open input file.");
    return;
  }
  HWND edit = GetDlgItem(IDC_EXCLUDE_WORDS);
  CStringW text;
  GetRichEditText(edit, text);
  text += collected;
  CollapseBlankLinesW(text);
  // With an empty edit the text starts with the first word's line break, which the trim removes.
  SetRichEditText(edit, TrimmedW(text));
}

// Stores both values before closing, since the controls can no longer be read once the window is
// gone.
void CPropertyPageExcludeWords::OnOK() {
  m_bUseExcludeWords = IsDlgButtonChecked(m_hWnd, IDC_USE_EXCLUDE_WORDS) == BST_CHECKED;
  GetRichEditText(GetDlgItem(IDC_EXCLUDE_WORDS), m_strExcludeWords);
  EndDialog(IDOK);
}
