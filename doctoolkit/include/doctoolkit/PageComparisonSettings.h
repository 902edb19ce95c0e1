#pragma once
// The settings of a page comparison, their presets and their cabinet form.

#include <cstdint>

#include <host/HostTypes.h>

class CPageCompareSettings {
 public:
  enum : std::int32_t { kCompareText = 0, kCompareImages = 1 };

  // Every preset first sets the comparison kind of the page signatures to 4 (the
  // smaller-count cosine), except preset 5 (exact digests); an unknown preset changes nothing
  // else. IgnorePagesWithoutText is never changed.
  void ApplyPreset(std::int32_t preset);

  std::int32_t Mode = kCompareText;  // 1 compares rendered images; any other value text
  std::int32_t ConfigMode = 1;       // preset number
  std::int32_t Metric = 2;           // 1 Jaccard, 2 cosine, 3 exact digest, 4 smaller-count cosine
  bool IgnoreCase = true;
  bool IgnorePunct = true;  // , . ! ? & become blanks
  bool IgnorePagesWithoutText = false;
  std::int32_t IgnoreWordsWithDigitsInside = 1;  // every non-word character becomes a blank
  std::int32_t MaxChars = 10;  // largest length (and distinct-word count) difference compared
  std::int32_t MaxWords = 8;   // most words of the first page missing from the second
  double MinSimilarity = 0.98;
};

// Empties the cabinet and writes the settings; false when the host raised.
bool SavePageCompareSettings(const CPageCompareSettings& settings, ASCab cab);
// Reads the settings; a missing key takes its default (Mode 0, ConfigMode 1, pages without
// text compared, Metric 2 and the thresholds of preset 1). False when the host raised.
bool LoadPageCompareSettings(CPageCompareSettings& settings, ASConstCab cab);
