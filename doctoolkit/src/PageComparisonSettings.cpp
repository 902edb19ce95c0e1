// The settings of a page comparison (see doctoolkit/PageComparisonSettings.h).
#include <doctoolkit/PageComparisonSettings.h>

#include <iterator>

#include <common/HostErrors.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

// Presets are numbered from 0. A number outside the table sets Metric to 4 and leaves the other
// fields alone. Mode, ConfigMode and IgnorePagesWithoutText are not touched by any preset.
void CPageCompareSettings::ApplyPreset(std::int32_t preset) {
  struct Preset {
    std::int32_t metric;
    bool ignoreCase, ignorePunct;
    std::int32_t ignoreDigits, maxChars, maxWords;
    double minSimilarity;
  };
  // Values follow the field order of Preset. Row 1, for example, ignores case and punctuation and
  // sets MaxChars 10, MaxWords 8 and MinSimilarity 0.98.
  static constexpr Preset kPresets[] = {
      {4, true, false, 0, 5, 5, 0.99},  {4, true, true, 1, 10, 8, 0.98},
      {4, true, true, 1, 20, 10, 0.97}, {4, false, false, 0, 0, 0, 1.0},
      {4, false, false, 0, 3, 1, 0.99}, {3, false, false, 0, 0, 0, 1.0},
  };
  Metric = 4;
  if (preset < 0 || preset >= static_cast<std::int32_t>(std::size(kPresets))) return;
  const Preset& p = kPresets[preset];
  Metric = p.metric;
  IgnoreCase = p.ignoreCase;
  IgnorePunct = p.ignorePunct;
  IgnoreWordsWithDigitsInside = p.ignoreDigits;
  MaxChars = p.maxChars;
  MaxWords = p.maxWords;
  MinSimilarity = p.minSimilarity;
}

// Empties the cabinet first, so anything else kept in it is lost. The key names must stay the same
// as in LoadPageCompareSettings.
bool SavePageCompareSettings(const CPageCompareSettings& settings, ASCab cab) {
  if (cab == nullptr) return false;
  try {
    ASCabMakeEmpty(cab);
    ASCabPutInt(cab, "Metric", settings.Metric);
    ASCabPutInt(cab, "Mode", settings.Mode);
    ASCabPutInt(cab, "ConfigMode", settings.ConfigMode);
    ASCabPutBool(cab, "IgnoreCase", settings.IgnoreCase);
    ASCabPutBool(cab, "IgnorePagesWithoutText", settings.IgnorePagesWithoutText);
    // Stored as a boolean, so any non-zero value comes back from loading as 1.
    ASCabPutBool(cab, "IgnoreWordsWithDigitsInside", settings.IgnoreWordsWithDigitsInside != 0);
    ASCabPutBool(cab, "IgnorePunct", settings.IgnorePunct);
    ASCabPutInt(cab, "MaxChars", settings.MaxChars);
    ASCabPutInt(cab, "MaxWords", settings.MaxWords);
    ASCabPutDouble(cab, "MinSimilarity", settings.MinSimilarity);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool LoadPageCompareSettings(CPageCompareSettings& settings, ASConstCab cab) {
  if (cab == nullptr) return false;
  CPageCompareSettings defaults;
  // Entries missing from the cabinet fall back to preset 1, except that Metric becomes 2 instead
  // of the preset's 4.
  defaults.ApplyPreset(1);
  defaults.Metric = 2;
  try {
    // Fields are assigned one after another, so a host error part way leaves the settings partly
    // loaded; callers should not use them after false.
    settings.Metric = ASCabGetInt(cab, "Metric", defaults.Metric);
    settings.Mode = ASCabGetInt(cab, "Mode", 0);
    settings.ConfigMode = ASCabGetInt(cab, "ConfigMode", 1);
    settings.IgnoreCase = ASCabGetBool(cab, "IgnoreCase", defaults.IgnoreCase) != 0;
    settings.IgnorePagesWithoutText = ASCabGetBool(cab, "IgnorePagesWithoutText", false) != 0;
    settings.IgnoreWordsWithDigitsInside =
        ASCabGetBool(cab, "IgnoreWordsWithDigitsInside", defaults.IgnoreWordsWithDigitsInside) != 0
            ? 1
            : 0;
    settings.IgnorePunct = ASCabGetBool(cab, "IgnorePunct", defaults.IgnorePunct) != 0;
    settings.MaxChars = ASCabGetInt(cab, "MaxChars", defaults.MaxChars);
    settings.MaxWords = ASCabGetInt(cab, "MaxWords", defaults.MaxWords);
    settings.MinSimilarity = ASCabGetDouble(cab, "MinSimilarity", defaults.MinSimilarity);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}
