// Page feature counts and their names.
#include <docmodel/PageFeatures.h>

#include <common/HostErrors.h>

#include <common/KeyValueFile.h>
#include <docmodel/AcrobatPage.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

struct FeatureName {
  int index;
  const char* key;
  const char* name;
};

const FeatureName kFeatureNames[] = {
    {kFeatureImage, "IDS_IMAGE", "Image"},
    {kFeatureForm, "IDS_FORM", "Form"},
    {kFeaturePostScript, "IDS_POSTSCRIPT_OBJECT", "PostScript Object"},
    {kFeatureShading, "IDS_SHADING", "Shading"},
    {kFeatureTextAnnotation, "IDS_TEXT_ANNOTATION", "Annotation"},
    {kFeatureLinkToPage, "IDS_LINK_TO_PAGE", "Link to page"},
    {kFeatureExternalLink, "IDS_EXTERNAL_LINK", "External Link"},
    {kFeaturePageTransition, "IDS_PAGE_TRANSITION", "Page Transition"},
    {kFeatureTransparency, "IDS_TRANSPARENCY", "Transparency"},
    {kFeatureRotatedPage, "IDS_ROTATED_PAGE", "Rotated Page"},
    {kFeatureWebLink, "IDS_WEB_LINK", "Web Link"},
    {kFeaturePopupComment, "IDS_POPUP_COMMENT", "Popup Comment"},
    {kFeatureSubmitForm, "IDS_SUBMIT_FORM", "Submit Form Action"},
    {kFeatureResetForm, "IDS_RESET_FORM", "Reset Form Action"},
    {kFeatureJavaScript, "IDS_JAVASCRIPT_CODE", "JavaScript Code"},
    {kFeatureLaunchAction, "IDS_LAUNCH_ACTION", "Launch Action"},
    {kFeaturePlaySound, "IDS_PLAY_SOUND", "Play Sound"},
    {kFeaturePlayMovie, "IDS_PLAY_MOVIE", "Play Movie"},
    {kFeatureHighlight, "IDS_HIGHLIGHT", "Highlight"},
    {kFeatureRubberStamp, "IDS_RUBBER_STAMP", "Rubber Stamp"},
};

bool InRange(const CDWordArray& counts, int index) {
  return index >= 0 && index < kPageFeatureCount && static_cast<size_t>(index) < counts.size();
}

// Counts the elements of a content list; containers are entered, not counted.
void CountElements(PDEContent content, CDWordArray& counts) {
  if (content == nullptr) return;
  const ASInt32 n = PDEContentGetNumElems(content);
  for (ASInt32 i = 0; i < n; ++i) {
    PDEElement element = PDEContentGetElem(content, i);
    if (element == nullptr) continue;
    const int type = PDEObjectGetType(element);
    if (type == kPDEContainer) {
      CountElements(PDEContainerGetContent(element), counts);
    } else {
      IncrementPageFeatureCount(counts, type);
    }
  }
}

int AnnotFeature(ASAtom subtype) {
  static const ASAtom text = ASAtomFromString("Text"), freeText = ASAtomFromString("FreeText"),
                      popup = ASAtomFromString("Popup"), highlight = ASAtomFromString("Highlight"),
                      stamp = ASAtomFromString("Stamp"), widget = ASAtomFromString("Widget");
  if (subtype == text || subtype == freeText) return kFeatureTextAnnotation;
  if (subtype == popup) return kFeaturePopupComment;
  if (subtype == highlight) return kFeatureHighlight;
  if (subtype == stamp) return kFeatureRubberStamp;
  if (subtype == widget) return kFeatureForm;
  return -1;
}

int ActionFeature(ASAtom subtype) {
  static const struct {
    ASAtom subtype;
    int feature;
  } kActions[] = {
      {ASAtomFromString("GoTo"), kFeatureLinkToPage},
      {ASAtomFromString("GoToR"), kFeatureExternalLink},
      {ASAtomFromString("URI"), kFeatureWebLink},
      {ASAtomFromString("Launch"), kFeatureLaunchAction},
      {ASAtomFromString("SubmitForm"), kFeatureSubmitForm},
      {ASAtomFromString("ResetForm"), kFeatureResetForm},
      {ASAtomFromString("JavaScript"), kFeatureJavaScript},
  };
  for (const auto& action : kActions) {
    if (action.subtype == subtype) return action.feature;
  }
  return -1;
}

}  // namespace

CString GetPageFeatureName(int index) {
  for (const FeatureName& entry : kFeatureNames) {
    if (entry.index == index) return LookupText(entry.key, entry.name);
  }
  return LookupText("IDS_ELEMENT", "Element");
}

void ResetPageFeatureCounts(CDWordArray& counts) { counts.assign(kPageFeatureCount, 0); }

std::uint32_t GetPageFeatureCount(const CDWordArray& counts, int index) {
  return InRange(counts, index) ? counts[static_cast<size_t>(index)] : 0;
}

void IncrementPageFeatureCount(CDWordArray& counts, int index) {
  if (InRange(counts, index)) ++counts[static_cast<size_t>(index)];
}

bool CAcrobatPage::CountFeatures(CDWordArray& counts) {
  ResetPageFeatureCounts(counts);
  try {
    if (!AcquireContent()) return false;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  try {
    CountElements(Content, counts);
    const int annots = PDPageGetNumAnnots(HostPage);
    for (int i = 0; i < annots; ++i) {
      PDAnnot annot = PDPageGetAnnot(HostPage, i);
      if (!PDAnnotIsValid(annot)) continue;
      IncrementPageFeatureCount(counts, AnnotFeature(PDAnnotGetSubtype(annot)));
      PDAction action = PDLinkAnnotGetAction(annot);
      if (PDActionIsValid(action))
        IncrementPageFeatureCount(counts, ActionFeature(PDActionGetSubtype(action)));
    }
    if (HasTransition()) IncrementPageFeatureCount(counts, kFeaturePageTransition);
    if (PDPageHasTransparency(HostPage, true))
      IncrementPageFeatureCount(counts, kFeatureTransparency);
    if (GetRotation() != 0) IncrementPageFeatureCount(counts, kFeatureRotatedPage);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    try {
      ReleaseContent();
    } catch (const HostError& releaseError) {
      RethrowIfFatal(releaseError);
    }
    return false;
  }
  ReleaseContent();
  return true;
}
