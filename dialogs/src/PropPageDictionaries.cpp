/*
 * Lists redacting dictionaries from one cabinet file and lets the user create, edit and delete
 * them. The file holds them under "Dict0", "Dict1" and so on, with their count in "NumGroups".
 * m_pFileCab owns the loaded copy, and each list row carries its dictionary's number as item data.
 * Every change goes into m_pFileCab, then SaveList renumbers and writes it, and LoadList reads the
 * file back. SetDictionaryFile has to run before a page is constructed, because the constructor
 * copies the path.
 */
#include <algorithm>
#include <string>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/StringTable.h>
#include <common/UserFiles.h>
#include <dialogs/DlgEditRedactingDictionary.h>
#include <dialogs/PropPageDictionaries.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <resources/DialogTemplates.h>

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

constexpr std::uint32_t kIdsFilesDamaged = 3141;
constexpr std::uint32_t kIdsDefaultName = 3143;
constexpr std::uint32_t kIdsDefaultDescription = 3144;
constexpr std::uint32_t kIdsDeleteQuestion = 3145;

// One path shared by the whole program. As a local static it is constructed on first use, so it
// does not depend on the order in which other globals are set up.
CString& DefaultDictionaryFile() {
  static CString path;
  return path;
}

CString DictionaryKey(int number) { return "Dict" + std::to_string(number); }

// The result still belongs to the outer cabinet and must not be destroyed by the caller. Null
// means the key is missing or holds something other than a cabinet.
ASCab SubCabinet(ASConstCab cabinet, const CString& key) {
  if (cabinet == nullptr || !ASCabKnown(cabinet, key.c_str()) ||
      ASCabGetType(cabinet, key.c_str()) != kASValueCabinet)
    return nullptr;
  return ASCabGetCab(cabinet, key.c_str());
}

}  // namespace

CString CPropPageDictionaries::CannotSaveText(const CString& path) {
  return "Can't save the redacting dictionaries to the file " + path + ".";
}

void CPropPageDictionaries::SetDictionaryFile(const CString& path) {
  DefaultDictionaryFile() = path;
}

CString CPropPageDictionaries::GetDictionaryFile() { return DefaultDictionaryFile(); }

CPropPageDictionaries::CPropPageDictionaries()
    : CPropertyPage(FindDialogTemplate(IDD_PREF_DICTIONARIES)),
      m_strDictionaryFile(DefaultDictionaryFile()) {}

CPropPageDictionaries::~CPropPageDictionaries() {
  if (m_pFileCab != nullptr) ASCabDestroy(m_pFileCab);
}

HWND CPropPageDictionaries::List() const { return GetDlgItem(IDC_DICTIONARY_LIST); }

BOOL CPropPageDictionaries::OnInitDialog() {
  const BOOL result = CPropertyPage::OnInitDialog();
  LoadList();
  return result;
}

// Gives -1 when no row is selected, which the callers test for with a comparison to zero.
int CPropPageDictionaries::Selected() const {
  return static_cast<int>(SendMessageW(List(), LB_GETCURSEL, 0, 0));
}

void CPropPageDictionaries::UpdateButtons() {
  const bool selected = Selected() >= 0;
  EnableWindow(GetDlgItem(IDC_EDIT_ENTRY), selected);
  EnableWindow(GetDlgItem(IDC_DELETE_DICTIONARY), selected);
}

// Builds a row such as "Names (Staff list)", with texts from the string table as defaults. The
// number stored with the row is what later leads OnEdit, OnDelete and SaveList to the right entry
// in m_pFileCab.
void CPropPageDictionaries::AddEntry(ASConstCab dictionary, int number) {
  CString name, description;
  CabGetString(name, "Name", dictionary, LoadStringResource(kIdsDefaultName).c_str());
  CabGetString(description, "Desc", dictionary, LoadStringResource(kIdsDefaultDescription).c_str());
  const CStringW text = Utf8ToUtf16(name + " (" + description + ")");
  const LRESULT index =
      SendMessageW(List(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (index >= 0) SendMessageW(List(), LB_SETITEMDATA, static_cast<WPARAM>(index), number);
}

void CPropPageDictionaries::LoadList() {
  HWND list = List();
  // Taken before the reset below, which clears the selection.
  const int previous = Selected();
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  CString unreadable;
  ASCab loaded = LoadUserCabinetFile(m_strDictionaryFile, unreadable);
  m_unreadable.Set(m_strDictionaryFile, unreadable);
  // m_pFileCab is thus not null once the list has been loaded, even when the file gave no cabinet.
  if (loaded == nullptr) loaded = ASCabNew();
  if (m_pFileCab != nullptr) ASCabDestroy(m_pFileCab);
  m_pFileCab = loaded;
  const int count = ASCabGetInt(m_pFileCab, "NumGroups", 0);
  for (int i = 0; i < count; ++i) {
    // Numbers without a dictionary get no row, so a row's position and its number can differ until
    // the next save.
    if (ASCab dictionary = SubCabinet(m_pFileCab, DictionaryKey(i))) AddEntry(dictionary, i);
  }
  const int entries = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  if (entries > 0) {
    // The same row position is chosen again if it still exists. With previous 3 and three entries,
    // 3 < 3 fails and row 0 is taken.
    const int chosen = previous >= 0 && previous < entries ? previous : 0;
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  }
  UpdateButtons();
  m_unreadable.Tell(
      "Its dictionaries cannot be listed. The file is left as it is: nothing is saved over it "
      "unless you agree.");
}

// Writes the dictionaries in list order, numbered from 0: rows carrying 0, 2 and 3 become "Dict0",
// "Dict1" and "Dict2". False means the user kept the unreadable file or the write failed. The
// handlers reload in either case, so the list goes back to what the file holds. That reload is
// also needed after a success, because the rows still carry the old numbers.
bool CPropPageDictionaries::SaveList() {
  // A file that could not be read is replaced only with the person's yes, kept beside it.
  if (!m_unreadable.AgreeToReplace()) return false;
  HWND list = List();
  // The owner destroys the half-built cabinet if a call below throws. release() later hands it to
  // m_pFileCab.
  CabinetOwner saved(ASCabNew());
  const int entries = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int k = 0; k < entries; ++k) {
    const int number =
        static_cast<int>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(k), 0));
    // Duplicated because the original goes away with m_pFileCab a few lines down.
    if (ASCab dictionary = SubCabinet(m_pFileCab, DictionaryKey(number)))
      ASCabPutCab(saved.get(), DictionaryKey(k).c_str(), ASCabDup(dictionary));
  }
  ASCabPutInt(saved.get(), "NumGroups", entries);
  ASCabDestroy(m_pFileCab);
  m_pFileCab = saved.release();
  if (!CabSaveToFileA(m_strDictionaryFile.c_str(), m_pFileCab)) {
    AfxMessageBox(CannotSaveText(m_strDictionaryFile));
    return false;
  }
  return true;
}

BOOL CPropPageDictionaries::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == IDC_DICTIONARY_LIST) {
    if (code == LBN_DBLCLK) {
      OnEdit();
    } else if (code == LBN_SELCHANGE) {
      UpdateButtons();
    }
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_CREATE_NEW:
        OnCreateNew();
        return TRUE;
      case IDC_EDIT_ENTRY:
        OnEdit();
        return TRUE;
      case IDC_DELETE_DICTIONARY:
        OnDelete();
        return TRUE;
      default:
        break;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

void CPropPageDictionaries::OnCreateNew() {
  // The owner destroys the new dictionary when the editor is cancelled.
  CabinetOwner dictionary(ASCabNew());
  CDlgEditRedactingDictionary editor(m_hWnd);
  editor.m_pCabinet = dictionary.get();
  if (editor.DoModal() != IDOK) return;
  const int number = ASCabGetInt(m_pFileCab, "NumGroups", 0);
  ASCabPutInt(m_pFileCab, "NumGroups", number + 1);
  const CString key = DictionaryKey(number);
  // Clears out an entry that may lie beyond the count, so the new dictionary does not meet an old
  // one under its key.
  ASCabRemove(m_pFileCab, key.c_str());
  // Must come before release(), after which the owner no longer has the dictionary to read the
  // name from. The row itself is needed because SaveList writes only what is listed.
  AddEntry(dictionary.get(), number);
  ASCabPutCab(m_pFileCab, key.c_str(), dictionary.release());
  SaveList();
  LoadList();
}

void CPropPageDictionaries::OnEdit() {
  const int index = Selected();
  if (index < 0) return;
  const int number =
      static_cast<int>(SendMessageW(List(), LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  const CString key = DictionaryKey(number);
  ASCab stored = SubCabinet(m_pFileCab, key);
  if (stored == nullptr) {
    AfxMessageBox(LoadStringResource(kIdsFilesDamaged));
    return;
  }
  // Edits go to a duplicate, and the stored dictionary is replaced only after IDOK.
  CabinetOwner copy(ASCabDup(stored));
  CDlgEditRedactingDictionary editor(m_hWnd);
  editor.m_pCabinet = copy.get();
  if (editor.DoModal() != IDOK) return;
  ASCabRemove(m_pFileCab, key.c_str());
  ASCabPutCab(m_pFileCab, key.c_str(), copy.release());
  SaveList();
  LoadList();
}

void CPropPageDictionaries::OnDelete() {
  const int index = Selected();
  if (index < 0) return;
  HWND list = List();
  const int length =
      static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
  // LB_GETTEXTLEN returns -1 on failure. Raising that to 0 keeps the size from wrapping around to
  // a huge number and leaves room for the terminator.
  CStringW text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::max(length, 0)));
  if (!AVAlertConfirm(LoadStringFilled(kIdsDeleteQuestion, {Utf16ToUtf8(text)}).c_str())) return;
  // Read while the row still exists, because deleting it moves the following rows up by one.
  const int number =
      static_cast<int>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  ASCabRemove(m_pFileCab, DictionaryKey(number).c_str());
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  SaveList();
  LoadList();
}
