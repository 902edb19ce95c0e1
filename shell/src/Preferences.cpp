#include <shell/Preferences.h>

#include <common/HostAlerts.h>
#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/StringTable.h>
#include <common/UserFiles.h>
#include <engine/RedactingDictionary.h>
#include <platform/Unicode.h>
#include <shell/QuillshadeApp.h>

namespace {

// Made at first use (the record needs the host's tables) and let go at unload, while the
// host can still take back the texts it holds.
CRedactingSettings*& SettingsSlot() {
  static CRedactingSettings* settings = nullptr;
  return settings;
}

}  // namespace

CRedactingSettings& CurrentSettings() {
  CRedactingSettings*& settings = SettingsSlot();
  if (settings == nullptr) settings = new CRedactingSettings;
  return *settings;
}

void ReleaseCurrentSettings() {
  delete SettingsSlot();
  SettingsSlot() = nullptr;
}

namespace {

void Alert(std::uint32_t number) {
  ShowHostNoteW(qs::platform::Utf8ToUtf16(LoadStringResource(number)));
}

// The last-used file could not be read back as a whole: it is left as it is (not saved over
// at unload) until the user mends it.
bool& LastSettingsKept() {
  static bool kept = false;
  return kept;
}

const char* KindName(ASCabValueType kind) {
  switch (kind) {
    case kASValueBool:
      return "true or false";
    case kASValueInteger:
      return "an integer";
    case kASValueAtom:
      return "a name";
    case kASValueDouble:
      return "a number";
    case kASValueString:
      return "a string";
    case kASValueText:
      return "a text";
    case kASValueCabinet:
      return "a group of keys";
    default:
      return "a value of another kind";
  }
}

CStringArray KeysOf(ASConstCab cab) {
  CStringArray keys;
  ASCabEnum(
      cab,
      [](const char* key, ASCabValueType, void* data) -> ASBool {
        static_cast<CStringArray*>(data)->push_back(key);
        return true;
      },
      &keys);
  return keys;
}

// Removes from `cab` every key whose value is not of the kind the settings store under it
// (`reference`: the stored form of the defaults), level by level, and says which in
// `problems`; keys the settings do not know stay, as they are read by nobody.
void DropWrongKinds(ASCab cab, ASConstCab reference, const CString& prefix,
                    CStringArray& problems) {
  for (const CString& key : KeysOf(cab)) {
    const ASCabValueType kind = ASCabGetType(cab, key.c_str());
    const ASCabValueType expected = ASCabGetType(reference, key.c_str());
    if (expected == kASValueUnknown || kind == kASValueNull) continue;
    if (kind != expected) {
      problems.push_back(prefix + key + " must be " + KindName(expected) + ", not " +
                         KindName(kind));
      ASCabRemove(cab, key.c_str());
    } else if (kind == kASValueCabinet) {
      DropWrongKinds(ASCabGetCab(cab, key.c_str()), ASCabGetCab(reference, key.c_str()),
                     prefix + key + "/", problems);
    }
  }
}

void TellUnreadSettings(const CString& what) {
  ShowHostNoteW(qs::platform::Utf8ToUtf16("The last-used settings in " + theApp.m_strSettingsFile +
                                          " could not all be read: " + what));
}

// The pass phrase of enciphered dictionaries is the installation's: "DictionaryPassPhrase" at
// the top of the last-used file when one was put there (24 lower-case letters and digits),
// the default otherwise. It is read, never written: the plug-in stores no pass phrase.
void ReadDictionaryPassPhrase(ASConstCab cab, CStringArray& problems) {
  SetDictionaryPassPhrase(kDefaultDictionaryPassPhrase);
  if (cab == nullptr || !ASCabKnown(cab, kDictionaryPassPhraseKey)) return;
  CString phrase;
  CabGetString(phrase, kDictionaryPassPhraseKey, cab, "");
  bool valid = ASCabGetType(cab, kDictionaryPassPhraseKey) == kASValueText && phrase.size() == 24;
  for (char c : phrase) valid = valid && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
  if (valid) {
    SetDictionaryPassPhrase(phrase);
  } else {
    problems.push_back(CString(kDictionaryPassPhraseKey) +
                       " must be a text of 24 lower-case letters and digits; the default pass "
                       "phrase is used");
  }
}

}  // namespace

void LoadLastSettings() {
  CurrentSettings().SetDefaultColors();
  LastSettingsKept() = false;
  SetDictionaryPassPhrase(kDefaultDictionaryPassPhrase);
  if (theApp.m_strSettingsFile.empty()) return;
  CString unreadable;
  CabinetOwner cab(LoadUserCabinetFile(theApp.m_strSettingsFile, unreadable));
  if (!unreadable.empty()) {
    // The file holds more than these settings (the pass phrase of the dictionaries): it is
    // kept as it is until the user mends it or moves it away.
    LastSettingsKept() = true;
    CurrentSettings().SetDefaults();
    ShowHostNoteW(qs::platform::Utf8ToUtf16(
        "The settings file " + theApp.m_strSettingsFile + " " + unreadable +
        ". The default settings are used, and the file is left as it is: it is not saved over "
        "until it can be read (mend it, or move it away to start afresh)."));
    return;
  }
  if (!cab) return;
  CStringArray phraseProblems;
  ReadDictionaryPassPhrase(cab.get(), phraseProblems);
  if (!phraseProblems.empty()) TellUnreadSettings(phraseProblems.front() + ".");
  // A value of the wrong kind (a file mended by hand) takes its default, and the user hears
  // which; the other values are read.
  CStringArray problems;
  if (ASCabGetType(cab.get(), kLastSettingsGroup) == kASValueCabinet) {
    CabinetOwner reference(ASCabNew());
    CRedactingSettings().SaveToCab(reference.get());
    DropWrongKinds(ASCabGetCab(cab.get(), kLastSettingsGroup), reference.get(), "", problems);
  }
  try {
    CurrentSettings().LoadFromCabGroup(kLastSettingsGroup, cab.get(), true);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    CurrentSettings().SetDefaults();
    CurrentSettings().SetDefaultColors();
    LastSettingsKept() = true;
    char text[256] = {};
    ASGetErrorString(e.Code(), text, sizeof text);
    TellUnreadSettings((e.Detail().empty() ? CString(text) : e.Detail()) +
                       ". The default settings are used; the file is left as it is.");
    return;
  }
  if (problems.empty()) return;
  CString text;
  for (const CString& problem : problems) text += (text.empty() ? "" : "; ") + problem;
  TellUnreadSettings(text + ". These settings keep their default values.");
}

void SaveLastSettings() {
  if (theApp.m_strSettingsFile.empty() || LastSettingsKept()) return;
  try {
    // A file that is there but cannot be read (damaged since it was loaded) is never
    // replaced by one holding only these settings.
    CString unreadable;
    CabinetOwner cab(LoadUserCabinetFile(theApp.m_strSettingsFile, unreadable));
    if (!unreadable.empty()) return;
    if (!cab) cab.reset(ASCabNew());
    if (!CurrentSettings().SaveToCabGroup(kLastSettingsGroup, cab.get())) return;
    CabSaveToFileA(theApp.m_strSettingsFile.c_str(), cab.get());
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
  }
}

bool SavePreferencesFile(const CString& path) {
  bool saved = false;
  try {
    CabinetOwner cab(ASCabNew());
    saved = CurrentSettings().SaveToCabGroup(kPreferenceFileGroup, cab.get()) &&
            CabSaveToFileA(path.c_str(), cab.get());
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
  }
  if (!saved) Alert(3086);
  return saved;
}

bool LoadPreferencesFile(const CString& path) {
  CabinetOwner cab(CabLoadFromFileA(path.c_str()));
  if (!cab) {
    Alert(3088);
    return false;
  }
  // The group is read into a scratch record first: a file without it, or with a group that
  // cannot be read, is refused with the current settings as they were.
  bool readable = ASCabGetType(cab.get(), kPreferenceFileGroup) == kASValueCabinet;
  if (readable) {
    try {
      CRedactingSettings scratch;
      readable = scratch.LoadFromCabGroup(kPreferenceFileGroup, cab.get(), false);
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      readable = false;
    }
  }
  if (!readable || !CurrentSettings().LoadFromCabGroup(kPreferenceFileGroup, cab.get(), false)) {
    Alert(3087);
    return false;
  }
  return true;
}

void OnResetPreferences() {
  if (AVAlertConfirm("Do you want to reset all preferences to default values?"))
    CurrentSettings().SetDefaults();
}
