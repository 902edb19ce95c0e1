/*
 * Lists exemption code groups from a cabinet file and lets the user create, edit and delete them.
 * m_cab holds the loaded file, and each list row carries its group's number in m_cab as item data.
 * The three handlers change m_cab, then call SaveGroups to renumber and write, then LoadList to
 * read the file again. That reload also drops a change from the screen when the user declined to
 * replace an unreadable file.
 */
#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/StringTable.h>
#include <common/UserFiles.h>
#include <dialogs/DlgEditCodes.h>
#include <dialogs/ExemptionCode.h>
#include <dialogs/PropPageCodeGroups.h>
#include <resources/DialogTemplates.h>

#include "DialogText.h"

namespace {

constexpr std::uint32_t kIdsFilesDamaged = 3141;
constexpr std::uint32_t kIdsDeleteGroupQuestion = 3140;

// LB_GETTEXT writes a terminator that LB_GETTEXTLEN does not count, so the buffer is one unit
// longer and is cut back afterwards. An index without a row gives an empty string.
CString ListText(HWND list, int index) {
  const auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return CString();
  CStringW text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return qs::platform::Utf16ToUtf8(text);
}

int ListCount(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); }

int ListData(HWND list, int index) {
  return static_cast<int>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Callers check this before fetching a group, so a number whose entry is not a cabinet is skipped
// or reported and not used as one.
bool HasGroup(ASConstCab cab, int index) {
  return cab != nullptr && ASCabGetType(cab, ExemptionGroupKey(index).c_str()) == kASValueCabinet;
}

// A group without its texts is shown as "Default (No Description)". The number is attached at the
// position LB_ADDSTRING returns, which need not be the last row if the list box sorts.
void AddEntry(HWND list, ASConstCab group, int index) {
  CString code;
  CString desc;
  {
    CStringW text;
    code = qs::platform::Utf16ToUtf8(CabGetText(text, "Code", group, u"Default"));
    desc = qs::platform::Utf16ToUtf8(CabGetText(text, "Desc", group, u"No Description"));
  }
  const CStringW entry = qs::platform::Utf8ToUtf16(code + " (" + desc + ")");
  const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), index);
}

}  // namespace

CPropPageCodeGroups::CPropPageCodeGroups()
    : CPropertyPage(FindDialogTemplate(IDD_PREF_CODE_GROUPS)) {}

CPropPageCodeGroups::~CPropPageCodeGroups() { ReleaseCab(); }

// Clearing the pointer lets both OnDestroyed and the destructor call this without destroying the
// cabinet twice.
void CPropPageCodeGroups::ReleaseCab() {
  if (m_cab != nullptr) ASCabDestroy(m_cab);
  m_cab = nullptr;
}

void CPropPageCodeGroups::OnDestroyed() {
  ReleaseCab();
  CPropertyPage::OnDestroyed();
}

BOOL CPropPageCodeGroups::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  LoadList();
  return TRUE;
}

void CPropPageCodeGroups::LoadList() {
  HWND list = GetDlgItem(IDC_GROUP_LIST);
  // Read before the reset, which clears the selection. It is a row position, not a group number.
  const int selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  ReleaseCab();
  CString unreadable;
  m_cab = LoadUserCabinetFile(GetExemptionCodesFile(), unreadable);
  m_unreadable.Set(GetExemptionCodesFile(), unreadable);
  // An empty cabinet stands in for a file that gave none, so the handlers can use m_cab without a
  // null check.
  if (m_cab == nullptr) m_cab = ASCabNew();
  try {
    const ASInt32 count = ASCabGetInt(m_cab, "NumGroups", 0);
    for (ASInt32 i = 0; i < count; ++i) {
      // Gaps are skipped but the numbers are kept: with NumGroups 3 and no group 1, the list has
      // two rows carrying 0 and 2.
      if (!HasGroup(m_cab, i)) continue;
      AddEntry(list, ASCabGetCab(m_cab, ExemptionGroupKey(i).c_str()), i);
    }
  } catch (const HostError& error) {
    // A file whose entries are not of the kinds expected lists what was read before.
    RethrowIfFatal(error);
  }
  const int count = ListCount(list);
  if (count > 0)
    SendMessageW(list, LB_SETCURSEL,
                 static_cast<WPARAM>(selected >= 0 && selected < count ? selected : 0), 0);
  UpdateButtons();
  m_unreadable.Tell(
      "Its groups cannot be listed. The file is left as it is: nothing is saved over it unless "
      "you agree.");
}

// Builds a fresh cabinet numbered by list row, so gaps left by a deletion close: rows carrying 0
// and 2 are saved as groups 0 and 1. Only groups that have a row are kept. Afterwards the rows
// still carry their old numbers while m_cab uses the new ones, so LoadList must follow before the
// item data is used again.
void CPropPageCodeGroups::SaveGroups() {
  // A file that could not be read is replaced only with the person's yes, kept beside it.
  if (!m_unreadable.AgreeToReplace()) return;
  HWND list = GetDlgItem(IDC_GROUP_LIST);
  ASCab saved = ASCabNew();
  const int count = ListCount(list);
  for (int k = 0; k < count; ++k) {
    const int index = ListData(list, k);
    if (!HasGroup(m_cab, index)) continue;
    // A duplicate goes in because the original belongs to m_cab, which is destroyed below.
    ASCabPutCab(saved, ExemptionGroupKey(k).c_str(),
                ASCabDup(ASCabGetCab(m_cab, ExemptionGroupKey(index).c_str())));
  }
  ASCabPutInt(saved, "NumGroups", count);
  ReleaseCab();
  m_cab = saved;
  CabSaveToFileA(GetExemptionCodesFile().c_str(), m_cab);
}

void CPropPageCodeGroups::UpdateButtons() {
  const bool any = SendMessageW(GetDlgItem(IDC_GROUP_LIST), LB_GETCURSEL, 0, 0) >= 0;
  EnableWindow(GetDlgItem(IDC_EDIT_ENTRY), any);
  EnableWindow(GetDlgItem(IDC_DELETE_GROUP), any);
}

void CPropPageCodeGroups::OnCreateNew() {
  ASCab group = ASCabNew();
  CDlgEditCodes editor(m_hWnd);
  editor.m_pCab = group;
  if (editor.DoModal() != IDOK) {
    // Until it is put into m_cab the group belongs to this method, so a cancelled edit must
    // destroy it.
    ASCabDestroy(group);
    return;
  }
  // The old count serves as the new number: with NumGroups 3 the group becomes number 3 and the
  // count 4.
  const ASInt32 count = ASCabGetInt(m_cab, "NumGroups", 0);
  ASCabPutInt(m_cab, "NumGroups", count + 1);
  ASCabPutCab(m_cab, ExemptionGroupKey(count).c_str(), group);
  // SaveGroups goes by the list rows, so without this row the new group would not be written.
  AddEntry(GetDlgItem(IDC_GROUP_LIST), group, count);
  SaveGroups();
  LoadList();
}

void CPropPageCodeGroups::OnEdit() {
  HWND list = GetDlgItem(IDC_GROUP_LIST);
  const int selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (selected < 0) return;
  const int index = ListData(list, selected);
  if (!HasGroup(m_cab, index)) {
    AfxMessageBox(LoadStringResource(kIdsFilesDamaged));
    return;
  }
  const CString key = ExemptionGroupKey(index);
  // The editor works on a duplicate, so cancelling leaves the stored group as it was.
  ASCab copy = ASCabDup(ASCabGetCab(m_cab, key.c_str()));
  CDlgEditCodes editor(m_hWnd);
  editor.m_pCab = copy;
  if (editor.DoModal() != IDOK) {
    ASCabDestroy(copy);
    return;
  }
  ASCabRemove(m_cab, key.c_str());
  ASCabPutCab(m_cab, key.c_str(), copy);
  SaveGroups();
  LoadList();
}

void CPropPageCodeGroups::OnDelete() {
  HWND list = GetDlgItem(IDC_GROUP_LIST);
  const int selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (selected < 0) return;
  const CString question = LoadStringFilled(kIdsDeleteGroupQuestion, {ListText(list, selected)});
  if (!AVAlertConfirm(question.c_str())) return;
  // The item data has to be read before the row goes, since afterwards the same index means the
  // next row or none.
  ASCabRemove(m_cab, ExemptionGroupKey(ListData(list, selected)).c_str());
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
  SaveGroups();
  LoadList();
}

BOOL CPropPageCodeGroups::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  // The list box is handled apart from the buttons because notification codes have a meaning only
  // within their own kind of control.
  if (id == IDC_GROUP_LIST) {
    if (code == LBN_DBLCLK) OnEdit();
    if (code == LBN_SELCHANGE) UpdateButtons();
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
      case IDC_DELETE_GROUP:
        OnDelete();
        return TRUE;
      default:
        break;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}
