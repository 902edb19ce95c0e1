#pragma once
// Counts of a page's features: 53 counters, indices 0 to 36 the host's content-element
// types, 37 to 52 the page-level kinds (annotations, link actions, transition,
// transparency, rotation), each with a display name.

#include <platform/Containers.h>
#include <platform/Strings.h>

constexpr int kPageFeatureCount = 53;

// Page-level feature indices.
enum PageFeature : int {
  kFeatureImage = 3,
  kFeatureForm = 4,
  kFeaturePostScript = 5,
  kFeatureShading = 16,
  kFeatureTextAnnotation = 37,
  kFeatureLinkToPage = 38,
  kFeatureExternalLink = 39,
  kFeaturePageTransition = 40,
  kFeatureTransparency = 41,
  kFeatureRotatedPage = 42,
  kFeatureWebLink = 43,
  kFeaturePopupComment = 44,
  kFeatureSubmitForm = 45,
  kFeatureResetForm = 46,
  kFeatureJavaScript = 47,
  kFeatureLaunchAction = 48,
  kFeaturePlaySound = 49,
  kFeaturePlayMovie = 50,
  kFeatureHighlight = 51,
  kFeatureRubberStamp = 52,
};

// The display name of an index (from the message map, else the English default); "Element"
// for any index without a name of its own, also outside 0 to 52.
CString GetPageFeatureName(int index);
// 53 counters, all 0.
void ResetPageFeatureCounts(CDWordArray& counts);
// 0 for an index outside 0 to 52 (or outside the array).
std::uint32_t GetPageFeatureCount(const CDWordArray& counts, int index);
// Nothing for an index outside 0 to 52 (or outside the array).
void IncrementPageFeatureCount(CDWordArray& counts, int index);
