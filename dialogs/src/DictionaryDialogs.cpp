#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/StringTable.h>
#include <dialogs/DictionaryDialogs.h>
#include <dialogs/DlgEditRedactingDictionary.h>
#include <dialogs/DlgEnterExemptionCode.h>
#include <dialogs/PropPageDictionaries.h>
#include <platform/DialogRegistry.h>

namespace {

constexpr std::uint32_t kIdsPreferencesTitle = 3134;

// A copy of the user's first dictionary, so that the editor shows entries as the user has
// them; a new dictionary when the user has none.
ASCab CopyOfFirstDictionary() {
  const CString path = CPropPageDictionaries::GetDictionaryFile();
  CabinetOwner file(path.empty() ? nullptr : CabLoadFromFileA(path.c_str()));
  if (file.get() != nullptr && ASCabKnown(file.get(), "Dict0") &&
      ASCabGetType(file.get(), "Dict0") == kASValueCabinet)
    return ASCabDup(ASCabGetCab(file.get(), "Dict0"));
  return ASCabNew();
}

// The editor over a dictionary of its own.
class CDlgEditOwnDictionary : public CDlgEditRedactingDictionary {
 public:
  explicit CDlgEditOwnDictionary(HWND parent)
      : CDlgEditRedactingDictionary(parent), m_dictionary(CopyOfFirstDictionary()) {
    m_pCabinet = m_dictionary.get();
  }

 private:
  CabinetOwner m_dictionary;
};

// The dictionary page alone in a preferences sheet.
class CDictionariesSheet : public CPropertySheet {
 public:
  explicit CDictionariesSheet(HWND parent)
      : CPropertySheet(LoadStringResource(kIdsPreferencesTitle), parent) {
    AddPage(&m_page);
  }

 private:
  CPropPageDictionaries m_page;
};

const char* const kNames[] = {"IDD_PREF_DICTIONARIES", "IDD_EDIT_DICTIONARY",
                              "IDD_ENTER_EXEMPTION_CODE"};

}  // namespace

void RegisterDictionaryDialogs() {
  using qs::platform::RegisterDialogMaker;
  RegisterDialogMaker(kNames[0],
                      [](HWND owner) { return std::make_unique<CDictionariesSheet>(owner); });
  RegisterDialogMaker(kNames[1],
                      [](HWND owner) { return std::make_unique<CDlgEditOwnDictionary>(owner); });
  RegisterDialogMaker(kNames[2],
                      [](HWND owner) { return std::make_unique<CDlgEnterExemptionCode>(owner); });
}

void UnregisterDictionaryDialogs() {
  for (const char* name : kNames) qs::platform::UnregisterDialogMaker(name);
}
