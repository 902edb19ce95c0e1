#pragma once
// Redacting one page: the covered characters and images leave the page content (forms,
// containers and groups included), then the annotation steps, the boxes and codes, the
// deletion of the used marks and the redacted-page marker.
//
// A use of an area is counted only once what it covered was changed. What is covered but
// could not be redacted (a text element or image the host could not change, content the
// walk cannot enter) adds a failure to the areas it meets, is logged, and makes the page
// answer false; the page's content is committed all the same, so everything that was
// redacted stays redacted. A page whose content cannot be read at all is left as it is:
// every area gains a failure and nothing is written over the content.

#include <vector>

#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>

// The private-dictionary key of a page whose content the redaction changed.
inline constexpr const char* kRedactedPageMarker = "Quillshade-RedactedPage";

// What the content walk carries to RedactContentElement.
struct CPageRedactionContext {
  CRedactingSettings* settings = nullptr;
  CAcrobatPage* page = nullptr;
  std::vector<CRedactingArea>* areas = nullptr;
  const CRectGrid* grid = nullptr;  // the areas' rectangles, to find those a box may meet
  ASFixedRect pageBox{};            // the crop box
  bool changed = false;             // a text or image element changed
  bool failed = false;              // something covered could not be redacted
};

// True when everything covered was redacted; false when anything covered could not be
// (its areas carry failures, their marks stay). No areas: true at once.
bool RedactPage(CRedactingSettings& settings, CAcrobatPage& page,
                std::vector<CRedactingArea>& areas);

// The element visitor of the walk (client data: a CPageRedactionContext); true when the
// element changed.
bool RedactContentElement(CElementLocation& location, PDEElement element, int type,
                          void* clientData);

// Removes (RedactingChar blank) or replaces the covered characters of a text element; true
// when characters were redacted. When covered characters could not be redacted the areas
// that covered them gain a failure and the host error is raised again. The grid, when given,
// holds the areas' rectangles (CRectGrid::OfAreas).
bool RedactTextElement(CRedactingSettings& settings, PDEText text, CElementLocation& location,
                       const ASFixedRect& pageBox, std::vector<CRedactingArea>& areas,
                       const CRectGrid* grid = nullptr);

// Removes the characters at the indices (in any order, each once however often it is
// given): each stretch of consecutive indices in one call, the last stretch first; true.
bool RemoveCharacters(PDEText text, const std::vector<ASInt32>& indices);

// An enumeration callback: appends the handle to the array of handles (a
// std::vector<void*>) when there is one; true (go on).
bool AppendHandleCallback(void* handle, void* unused, void* handleArray);
