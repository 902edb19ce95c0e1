/*
 * Registers a set of dialogs by name with the platform's registry, so that each can be created
 * from its name and an owner window alone. One table pairs names with creating functions and
 * serves both registering and unregistering, which keeps the two in step. Dialogs that edit a
 * settings record get one of their own through OwnedSettings.
 */
#include <dialogs/OperationDialogs.h>

#include <memory>

#include <dialogs/DlgAdjustPosition.h>
#include <dialogs/DlgFontStyleFilter.h>
#include <dialogs/DlgMarkupSettings.h>
#include <dialogs/DlgMarkupTextPattern.h>
#include <dialogs/DlgRemoveAnnotations.h>
#include <dialogs/DlgTemplateInfo.h>
#include <dialogs/PropertyPageExcludeWords.h>
#include <platform/DialogRegistry.h>

namespace {

// A dialog over a settings record of its own, in the application's default colours.
template <typename Dialog>
class OwnedSettings : public Dialog {
 public:
  // The dialog base is built before m_settings, so the pointer can only be set here in the body.
  // At the end the record goes first, so the base destructor must not use it.
  explicit OwnedSettings(HWND parent) : Dialog(parent) {
    m_settings.SetDefaultColors();
    Dialog::m_pSettings = &m_settings;
  }

 private:
  CRedactingSettings m_settings;
};

template <typename Dialog>
std::unique_ptr<CDialog> Make(HWND owner) {
  return std::make_unique<Dialog>(owner);
}

struct Maker {
  const char* name;
  std::unique_ptr<CDialog> (*make)(HWND owner);
};
const Maker kMakers[] = {
    {"IDD_MARKUP_SETTINGS", &Make<OwnedSettings<CDlgMarkupSettings>>},
    {"IDD_REMOVE_ANNOTATIONS", &Make<OwnedSettings<CDlgRemoveAnnotations>>},
    {"IDD_MARKUP_TEXT_PATTERN", &Make<OwnedSettings<CDlgMarkupTextPattern>>},
    {"IDD_TEMPLATE_INFO", &Make<CDlgTemplateInfo>},
    {"IDD_FONT_STYLE_FILTER", &Make<CDlgFontStyleFilter>},
    {"IDD_ADJUST_POSITION", &Make<CDlgAdjustPosition>},
    {"IDD_EXCLUDE_WORDS", &Make<CPropertyPageExcludeWords>},
};

}  // namespace

void RegisterOperationDialogs() {
  for (const Maker& maker : kMakers) qs::platform::RegisterDialogMaker(maker.name, maker.make);
}

void UnregisterOperationDialogs() {
  for (const Maker& maker : kMakers) qs::platform::UnregisterDialogMaker(maker.name);
}
