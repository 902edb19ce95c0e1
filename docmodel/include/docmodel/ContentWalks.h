#pragma once
// The walks over page content: enumerate (into forms, or with forms as plain elements),
// delete and edit, each a recursive procedure over one content list that carries the
// matrix from the list's coordinates to the page; the element location handed to every
// visitor; the page-level walks and single-element operations; the tagged containers.
//
// A form's content is walked with the form's matrix combined with the matrix of the list
// that holds the form, so an element nested in forms inside forms is tested in page space.

#include <docmodel/AcrobatElement.h>
#include <docmodel/AcrobatPage.h>
#include <platform/Strings.h>

struct CElementLocation {
  PDEContent content = nullptr;  // the list that holds the element
  ASInt32 index = kPDEAfterLast;
  ASFixedMatrix matrix{0x10000, 0, 0, 0x10000, 0, 0};  // element coordinates → page space
  PDEElement element = nullptr;                        // set by the enumerating walks only
};

// A visitor: (location, element, element type, client data). What its result means
// depends on the walk: enumerate true goes on; delete true keeps the element; edit true
// says the element changed; tagged-container removal true removes the container.
using ElementVisitor = bool (*)(CElementLocation& location, PDEElement element, int type,
                                void* clientData);
using TaggedContainerProc = bool (*)(CElementLocation& location, PDEElement element, int index,
                                     void* clientData);

bool WalkContentElements(PDEContent content, ElementVisitor visitor, void* clientData,
                         const ASFixedMatrix& matrix);
bool WalkContentNoForms(PDEContent content, ElementVisitor visitor, void* clientData,
                        const ASFixedMatrix& matrix);
bool WalkContentDelete(PDEContent content, ElementVisitor visitor, void* clientData,
                       const ASFixedMatrix& matrix);
// True when any element changed. On hosts below version 10 a form whose content changed is
// rebuilt from it and takes the old form's place.
bool WalkContentEdit(PDEContent content, ElementVisitor visitor, void* clientData,
                     const ASFixedMatrix& matrix);

// A new form element made from `form`'s Cos document, the content and the form's matrix.
PDEForm RebuildFormFromContent(PDEForm form, PDEContent content);
// The text of the last text element of the form's own content (UTF-8).
void GetFormElementText(PDEForm form, CString& out);
// Empties the client's narrow string, then appends the text of each run of a text element.
bool AppendRunTextsProc(CElementLocation& location, PDEElement element, int type, void* clientData);

// The page-level walks (CAcrobatPage's EnumElements, EnumElementsNoForms,
// DeleteElementsWhere, EditElements, EditElementsKeepContent): each acquires the page's
// content, false when it cannot. All but the last release it at the end.
bool EnumPageElements(CAcrobatPage& page, ElementVisitor visitor, void* clientData);
bool EnumPageElementsNoForms(CAcrobatPage& page, ElementVisitor visitor, void* clientData);
bool DeletePageElementsWhere(CAcrobatPage& page, ElementVisitor visitor, void* clientData);
bool EditPageElements(CAcrobatPage& page, ElementVisitor visitor, void* clientData);
bool EditPageElementsKeepContent(CAcrobatPage& page, ElementVisitor visitor, void* clientData);

// Top-level containers whose marked-content tag is `tag` (CAcrobatPage's
// EnumTaggedContainers and RemoveTaggedContainersWhere).
// EnumTaggedContainers answers false only when the content cannot be acquired.
bool EnumTaggedContainers(CAcrobatPage& page, ASAtom tag, TaggedContainerProc proc,
                          void* clientData);
bool RemoveTaggedContainersWhere(CAcrobatPage& page, ASAtom tag, TaggedContainerProc proc,
                                 void* clientData);

// Single top-level elements (CAcrobatPage's GetElementCount, GetElement, GetElementCopy,
// AddElement, RemoveElement, RemoveAllElements); each releases the content at its end.
int GetPageElementCount(CAcrobatPage& page);
bool GetPageElement(CAcrobatPage& page, int index, CAcrobatElement& out);
bool GetPageElementCopy(CAcrobatPage& page, int index, CAcrobatElement& out);
bool AddPageElement(CAcrobatPage& page, int index, CAcrobatElement& element);
bool RemovePageElement(CAcrobatPage& page, int index);
bool RemoveAllPageElements(CAcrobatPage& page);
