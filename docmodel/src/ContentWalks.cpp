// Content element walks.
#include <docmodel/ContentWalks.h>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/TextRunInfo.h>
#include <platform/Unicode.h>

namespace {

// The matrix of a form's content in page space: the form's own matrix first, then the
// matrix of the list that holds it.
ASFixedMatrix Inside(PDEForm form, const ASFixedMatrix& outer) {
  ASFixedMatrix own{};
  // The form's own matrix is read afresh at each visit, so a walk sees the effect of an earlier
  // edit of the form.
  PDEElementGetMatrix(form, &own);
  ASFixedMatrix full{};
  ConcatFixedMatrix(outer, own, full);
  return full;
}

// Every walk enters forms at most kPDEMaxFormDepth deep (the host gives deeper forms, and
// forms that draw themselves, no content), so a hostile file cannot make it recurse without end.
bool Enumerate(PDEContent content, ElementVisitor visitor, void* clientData, const ASFixedMatrix& m,
               bool intoForms, int formDepth = 0) {
  if (content == nullptr) return true;
  const ASInt32 count = PDEContentGetNumElems(content);
  for (ASInt32 i = 0; i < count; ++i) {
    PDEElement element = PDEContentGetElem(content, i);
    if (element == nullptr) continue;
    const int type = PDEObjectGetType(element);
    if (type == kPDEForm && intoForms && formDepth < kPDEMaxFormDepth) {
      // The content of a form is held by an owner for the length of the recursion, unlike that of
      // containers and groups, which is used without one. A form's elements are visited before the
      // form itself.
      const PDEOwner inner(PDEFormGetContent(element));
      Enumerate(inner.get(), visitor, clientData, Inside(element, m), true, formDepth + 1);
    } else if (type == kPDEContainer || type == kPDEGroup) {
      // Containers and groups add no matrix and do not count towards the form depth. They are not
      // handed to the visitor themselves; only the elements inside them are.
      Enumerate(
          type == kPDEContainer ? PDEContainerGetContent(element) : PDEGroupGetContent(element),
          visitor, clientData, m, intoForms, formDepth);
      continue;
    }
    CElementLocation location{content, i, m, element};
    // A visitor that returns false ends the current list only. The lists around it go on, because
    // the result of the recursive calls is not looked at.
    if (!visitor(location, element, type, clientData)) break;
  }
  return true;
}

bool HostBelowVersion10() {
  ASInt16 major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  return major < 10;
}

template <typename Walk>
bool OnPage(CAcrobatPage& page, bool release, Walk walk) {
  if (!page.AcquireContent()) return false;
  const ASFixedMatrix identity{0x10000, 0, 0, 0x10000, 0, 0};
  const bool result = walk(page.Content, identity);
  // Without release the page's content stays acquired after the walk, and letting go of it becomes
  // the caller's task.
  if (release) page.ReleaseContent();
  return result;
}

}  // namespace

bool WalkContentElements(PDEContent content, ElementVisitor visitor, void* clientData,
                         const ASFixedMatrix& matrix) {
  return Enumerate(content, visitor, clientData, matrix, true);
}

bool WalkContentNoForms(PDEContent content, ElementVisitor visitor, void* clientData,
                        const ASFixedMatrix& matrix) {
  return Enumerate(content, visitor, clientData, matrix, false);
}

namespace {

// Here the visitor answers whether to keep an element: false removes it. Forms have their content
// walked first and are then offered as elements themselves, while containers and groups are only
// walked through.
bool Delete(PDEContent content, ElementVisitor visitor, void* clientData,
            const ASFixedMatrix& matrix, int formDepth) {
  if (content == nullptr) return true;
  // Going from the end keeps the remaining indexes valid. Removing element 3 of 5 turns element 4
  // into 3, but the next one visited is 2.
  for (ASInt32 i = PDEContentGetNumElems(content) - 1; i >= 0; --i) {
    PDEElement element = PDEContentGetElem(content, i);
    if (element == nullptr) continue;
    const int type = PDEObjectGetType(element);
    if (type == kPDEContainer || type == kPDEGroup) {
      Delete(type == kPDEContainer ? PDEContainerGetContent(element) : PDEGroupGetContent(element),
             visitor, clientData, matrix, formDepth);
      continue;
    }
    if (type == kPDEForm && formDepth < kPDEMaxFormDepth) {
      const PDEOwner inner(PDEFormGetContent(element));
      Delete(inner.get(), visitor, clientData, Inside(element, matrix), formDepth + 1);
    }
    CElementLocation location{content, i, matrix, nullptr};
    if (!visitor(location, element, type, clientData)) PDEContentRemoveElem(content, i);
  }
  return true;
}

// Here the visitor returns true when it changed the element. The result says whether anything
// changed at this level or deeper, and the level above uses it to decide whether a group or form
// must be written back.
bool Edit(PDEContent content, ElementVisitor visitor, void* clientData, const ASFixedMatrix& matrix,
          int formDepth) {
  if (content == nullptr) return true;
  bool changed = false;
  for (ASInt32 i = PDEContentGetNumElems(content) - 1; i >= 0; --i) {
    PDEElement element = PDEContentGetElem(content, i);
    if (element == nullptr) continue;
    const int type = PDEObjectGetType(element);
    if (type == kPDEGroup) {
      PDEContent inner = PDEGroupGetContent(element);
      if (Edit(inner, visitor, clientData, matrix, formDepth)) {
        // An edited group needs its content set again, whereas a container's content is edited in
        // place and only reported as changed.
        PDEGroupSetContent(element, inner);
        changed = true;
      }
      continue;
    }
    if (type == kPDEContainer) {
      if (Edit(PDEContainerGetContent(element), visitor, clientData, matrix, formDepth))
        changed = true;
      continue;
    }
    if (type == kPDEForm && formDepth < kPDEMaxFormDepth) {
      PDEOwner inner(PDEFormGetContent(element));
      const bool innerChanged =
          Edit(inner.get(), visitor, clientData, Inside(element, matrix), formDepth + 1);
      // On hosts before version 10 a form whose content changed is replaced by a new one built
      // from that content. Later hosts skip this step.
      if (innerChanged && HostBelowVersion10()) {
        // Held until the content owns it, so it is released when adding it raises.
        const PDEOwner rebuilt(RebuildFormFromContent(element, inner.get()));
        inner.reset();
        // The host adds after the given index, so the new form lands at i + 1 and slides back to i
        // once the old one is removed. Adding first means that a failure to add leaves the old
        // form in place.
        PDEContentAddElem(content, i, rebuilt.get());
        PDEContentRemoveElem(content, i);
        // The old handle belongs to the removed form, so the element is fetched again before the
        // visitor sees it.
        element = PDEContentGetElem(content, i);
      }
      if (innerChanged) changed = true;
    }
    CElementLocation location{content, i, matrix, nullptr};
    if (visitor(location, element, type, clientData)) changed = true;
  }
  return changed;
}

}  // namespace

// The result is true whether or not anything was removed, so callers that need to know must count
// in their visitor.
bool WalkContentDelete(PDEContent content, ElementVisitor visitor, void* clientData,
                       const ASFixedMatrix& matrix) {
  return Delete(content, visitor, clientData, matrix, 0);
}

bool WalkContentEdit(PDEContent content, ElementVisitor visitor, void* clientData,
                     const ASFixedMatrix& matrix) {
  return Edit(content, visitor, clientData, matrix, 0);
}

// Writes the content out as a form stream with its resources and creates a new form from them. The
// old form supplies only the document and the matrix, which keeps the placement unchanged. The new
// form is the caller's to release, as Edit does through its owner.
PDEForm RebuildFormFromContent(PDEForm form, PDEContent content) {
  const CosObj formObj = PDEFormGetCosObj(form);
  CosDoc doc = CosObjGetDoc(formObj);
  CosObj stream{}, resources{};
  PDEContentToCosObj(content, kPDEContentToForm, doc, &stream, &resources);
  ASFixedMatrix matrix{};
  PDEElementGetMatrix(form, &matrix);
  return PDEFormCreateFromCosObj(&stream, &resources, &matrix);
}

bool AppendRunTextsProc(CElementLocation& /*location*/, PDEElement element, int type,
                        void* clientData) {
  auto* out = static_cast<CString*>(clientData);
  if (type != kPDEText || out == nullptr) return true;
  out->clear();
  const int runs = PDETextGetNumRuns(element);
  for (int r = 0; r < runs; ++r) {
    CTextRunInfo info;
    // A run that cannot be read adds nothing, and the remaining runs are still tried.
    if (info.ReadRun(element, r, false)) *out += qs::platform::Utf16ToUtf8(info.Text);
  }
  return true;
}

void GetFormElementText(PDEForm form, CString& out) {
  out.clear();
  ASFixedMatrix matrix{};
  PDEElementGetMatrix(form, &matrix);
  const PDEOwner content(PDEFormGetContent(form));
  // The walk starts from the form's own matrix, because it begins inside the form and no enclosing
  // walk has applied that matrix yet.
  WalkContentElements(content.get(), AppendRunTextsProc, &out, matrix);
}

// True means the page's content could be acquired, even if the visitor stopped early or there were
// no elements.
bool EnumPageElements(CAcrobatPage& page, ElementVisitor visitor, void* clientData) {
  return OnPage(page, true, [&](PDEContent c, const ASFixedMatrix& m) {
    WalkContentElements(c, visitor, clientData, m);
    return true;
  });
}

bool EnumPageElementsNoForms(CAcrobatPage& page, ElementVisitor visitor, void* clientData) {
  return OnPage(page, true, [&](PDEContent c, const ASFixedMatrix& m) {
    WalkContentNoForms(c, visitor, clientData, m);
    return true;
  });
}

bool DeletePageElementsWhere(CAcrobatPage& page, ElementVisitor visitor, void* clientData) {
  return OnPage(page, true, [&](PDEContent c, const ASFixedMatrix& m) {
    WalkContentDelete(c, visitor, clientData, m);
    return true;
  });
}

// Unlike the enumerating and deleting versions, this passes on the walk's result, so false means
// either that nothing changed or that the content could not be acquired.
bool EditPageElements(CAcrobatPage& page, ElementVisitor visitor, void* clientData) {
  return OnPage(page, true, [&](PDEContent c, const ASFixedMatrix& m) {
    return WalkContentEdit(c, visitor, clientData, m);
  });
}

// The content stays acquired, so the caller can go on using it and must release it afterwards.
// That also holds when false is returned because nothing changed.
bool EditPageElementsKeepContent(CAcrobatPage& page, ElementVisitor visitor, void* clientData) {
  return OnPage(page, false, [&](PDEContent c, const ASFixedMatrix& m) {
    return WalkContentEdit(c, visitor, clientData, m);
  });
}

// Only containers at the top level of the page are looked at; one nested in another container, a
// group or a form is not found. The result of proc is ignored, so it cannot stop the loop.
bool EnumTaggedContainers(CAcrobatPage& page, ASAtom tag, TaggedContainerProc proc,
                          void* clientData) {
  if (!page.AcquireContent()) return false;
  PDEContent content = page.Content;
  const ASInt32 count = PDEContentGetNumElems(content);
  for (ASInt32 i = 0; i < count; ++i) {
    PDEElement element = PDEContentGetElem(content, i);
    if (element == nullptr || PDEObjectGetType(element) != kPDEContainer ||
        PDEContainerGetMCTag(element) != tag)
      continue;
    CElementLocation location{content, i, {0x10000, 0, 0, 0x10000, 0, 0}, nullptr};
    proc(location, element, i, clientData);
  }
  page.ReleaseContent();
  return true;
}

// Here true from proc removes the container with all it holds, the opposite of the visitor's
// meaning in WalkContentDelete. The loop runs from the end so that removals do not shift the
// indexes still to come.
bool RemoveTaggedContainersWhere(CAcrobatPage& page, ASAtom tag, TaggedContainerProc proc,
                                 void* clientData) {
  if (!page.AcquireContent()) return false;
  PDEContent content = page.Content;
  bool removed = false;
  for (ASInt32 i = PDEContentGetNumElems(content) - 1; i >= 0; --i) {
    PDEElement element = PDEContentGetElem(content, i);
    if (element == nullptr || PDEObjectGetType(element) != kPDEContainer ||
        PDEContainerGetMCTag(element) != tag)
      continue;
    CElementLocation location{content, i, {0x10000, 0, 0, 0x10000, 0, 0}, nullptr};
    if (proc(location, element, i, clientData)) {
      PDEContentRemoveElem(content, i);
      removed = true;
    }
  }
  page.ReleaseContent();
  // False covers both a page where nothing was removed and one whose content could not be
  // acquired.
  return removed;
}

int GetPageElementCount(CAcrobatPage& page) {
  // -1 sets a failure apart from an empty page, which gives 0. The count covers the top level
  // only, so a group counts as one element.
  if (!page.AcquireContent()) return -1;
  const int count = PDEContentGetNumElems(page.Content);
  page.ReleaseContent();
  return count;
}

namespace {

template <typename Action>
bool Single(CAcrobatPage& page, Action action) {
  // Pairs the acquiring and releasing of the content around one action, on success and on a host
  // error alike. An error that is not fatal, such as one raised for a bad index, becomes false.
  if (!page.AcquireContent()) return false;
  try {
    action(page.Content);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    // Releasing may raise as well after a failed action. That second error is dropped unless it is
    // fatal, so the caller still gets a plain false.
    try {
      page.ReleaseContent();
    } catch (const HostError& releaseError) {
      RethrowIfFatal(releaseError);
    }
    return false;
  }
  page.ReleaseContent();
  return true;
}

}  // namespace

bool GetPageElement(CAcrobatPage& page, int index, CAcrobatElement& out) {
  return Single(page, [&](PDEContent c) { out.Attach(PDEContentGetElem(c, index)); });
}

bool GetPageElementCopy(CAcrobatPage& page, int index, CAcrobatElement& out) {
  return Single(page, [&](PDEContent c) { out.AttachCopy(PDEContentGetElem(c, index)); });
}

bool AddPageElement(CAcrobatPage& page, int index, CAcrobatElement& element) {
  // The host inserts after the element at index, so the new element ends up at index + 1.
  return Single(page, [&](PDEContent c) { PDEContentAddElem(c, index, element.Element); });
}

bool RemovePageElement(CAcrobatPage& page, int index) {
  return Single(page, [&](PDEContent c) { PDEContentRemoveElem(c, index); });
}

bool RemoveAllPageElements(CAcrobatPage& page) {
  return Single(page, [&](PDEContent c) {
    // Removing from the end means that no remaining element has to change its index.
    for (ASInt32 i = PDEContentGetNumElems(c) - 1; i >= 0; --i) PDEContentRemoveElem(c, i);
  });
}

// ---- The page's own members: the walks above on this page ----

bool CAcrobatPage::EnumElements(ElementVisitor visitor, void* clientData) {
  return EnumPageElements(*this, visitor, clientData);
}
bool CAcrobatPage::EnumElementsNoForms(ElementVisitor visitor, void* clientData) {
  return EnumPageElementsNoForms(*this, visitor, clientData);
}
bool CAcrobatPage::DeleteElementsWhere(ElementVisitor visitor, void* clientData) {
  return DeletePageElementsWhere(*this, visitor, clientData);
}
bool CAcrobatPage::EditElements(ElementVisitor visitor, void* clientData) {
  return EditPageElements(*this, visitor, clientData);
}
bool CAcrobatPage::EditElementsKeepContent(ElementVisitor visitor, void* clientData) {
  return EditPageElementsKeepContent(*this, visitor, clientData);
}
bool CAcrobatPage::EnumTaggedContainers(ASAtom tag, TaggedContainerProc proc, void* clientData) {
  // The leading :: is needed: inside the class the plain name finds this member first and hides
  // the free function of the same name. The same holds for RemoveTaggedContainersWhere below.
  return ::EnumTaggedContainers(*this, tag, proc, clientData);
}
bool CAcrobatPage::RemoveTaggedContainersWhere(ASAtom tag, TaggedContainerProc proc,
                                               void* clientData) {
  return ::RemoveTaggedContainersWhere(*this, tag, proc, clientData);
}
int CAcrobatPage::GetElementCount() { return GetPageElementCount(*this); }
bool CAcrobatPage::GetElement(int index, CAcrobatElement& out) {
  return GetPageElement(*this, index, out);
}
bool CAcrobatPage::GetElementCopy(int index, CAcrobatElement& out) {
  return GetPageElementCopy(*this, index, out);
}
bool CAcrobatPage::AddElement(int index, CAcrobatElement& element) {
  return AddPageElement(*this, index, element);
}
bool CAcrobatPage::RemoveElement(int index) { return RemovePageElement(*this, index); }
bool CAcrobatPage::RemoveAllElements() { return RemoveAllPageElements(*this); }
