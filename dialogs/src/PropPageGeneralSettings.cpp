/*
 * Edits the general redacting options. OnInitDialog copies the settings into members,
 * DoDataExchange moves them to and from the check boxes, and OnOK writes them back. The image
 * resolution bypasses the members: it is read straight from the combo box.
 */
#include <common/ComboBoxes.h>
#include <dialogs/PropPageGeneralSettings.h>
#include <resources/DialogTemplates.h>

namespace {

// The text order: 2 follows the order of the page's content, 4 the reading order.
constexpr int kSortInContentOrder = 2;
constexpr int kSortInReadingOrder = 4;
// Used by OnOK when the resolution list has no selection to read.
constexpr int kDefaultResolution = 300;

}  // namespace

CPropPageGeneralSettings::CPropPageGeneralSettings()
    : CPropertyPage(FindDialogTemplate(IDD_PREF_GENERAL)) {}

BOOL CPropPageGeneralSettings::OnInitDialog() {
  const CRedactingSettings& settings = *m_pSettings;
  m_bCreateNewDocument = settings.CreateNewDocument;
  m_bDeleteAnnotations = settings.DeleteAnnotations;
  m_bSaveLogFile = settings.SaveLogFile;
  m_bSummarizeAnnotations = settings.SummarizeAnnotations;
  m_bRequireCodes = settings.DoNotAllowRedactingWithoutExemptionCode;
  // One check box covers two orders. A stored value other than 2 shows as unchecked, and OnOK then
  // writes 4.
  m_bProcessInOrder = settings.SortOrder == kSortInContentOrder;
  m_bDeleteMetadata = settings.DeleteMetadata;
  HWND resolution = GetDlgItem(IDC_IMAGE_DPI);
  // The number is kept as the item's data as well as its text, so selecting and reading back need
  // no parsing.
  for (int dpi : kResolutions) AddComboItem(resolution, std::to_string(dpi), dpi);
  SelectComboItemByData(resolution, settings.PDF2ImageDPI);
  // Comes last because it shows the members in the check boxes, so they must be filled by then.
  return CPropertyPage::OnInitDialog();
}

void CPropPageGeneralSettings::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, IDC_CREATE_NEW_DOCUMENT, m_bCreateNewDocument);
  DDX_Check(dx, IDC_DELETE_ANNOTATIONS, m_bDeleteAnnotations);
  DDX_Check(dx, IDC_SAVE_LOG_FILE, m_bSaveLogFile);
  DDX_Check(dx, IDC_SUMMARIZE_ANNOTATIONS, m_bSummarizeAnnotations);
  DDX_Check(dx, IDC_REQUIRE_EXEMPTION_CODE, m_bRequireCodes);
  DDX_Check(dx, IDC_PROCESS_IN_ORDER, m_bProcessInOrder);
  DDX_Check(dx, IDC_DELETE_METADATA, m_bDeleteMetadata);
}

void CPropPageGeneralSettings::OnOK() {
  CRedactingSettings& settings = *m_pSettings;
  settings.CreateNewDocument = m_bCreateNewDocument != 0;
  settings.DeleteAnnotations = m_bDeleteAnnotations != 0;
  settings.SaveLogFile = m_bSaveLogFile != 0;
  settings.SummarizeAnnotations = m_bSummarizeAnnotations != 0;
  settings.DoNotAllowRedactingWithoutExemptionCode = m_bRequireCodes != 0;
  settings.SortOrder = m_bProcessInOrder != 0 ? kSortInContentOrder : kSortInReadingOrder;
  settings.DeleteMetadata = m_bDeleteMetadata != 0;
  settings.PDF2ImageDPI =
      static_cast<int>(GetComboSelectedData(GetDlgItem(IDC_IMAGE_DPI), kDefaultResolution));
}
