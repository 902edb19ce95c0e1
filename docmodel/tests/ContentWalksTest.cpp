// The content walks and the element wrappers over the host's content model, on the host's
// content fixtures (host/tests/data/content): nested forms, marked-content containers, an
// inline image, paths, a shading.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatElement.h>
#include <docmodel/ContentWalks.h>
#include <docmodel/TextRunInfo.h>
#include <platform/Unicode.h>

#include <host/HostError.h>
#include <host/HostTestHooks.h>

#include "DocTestSupport.h"

namespace content_walks_test {

using qs::test::Fixed;

using qs::test::HostContentFixture;

double D(ASFixed f) { return std::round(f / 65536.0 * 1000) / 1000; }

struct Visit {
  int type;
  ASFixedMatrix matrix;
};

bool Record(CElementLocation& location, PDEElement, int type, void* client) {
  static_cast<std::vector<Visit>*>(client)->push_back({type, location.matrix});
  return true;
}

class ContentWalksTest : public qs::test::PlugInTest {
 protected:
  void Open(const char* name) {
    ASSERT_TRUE(doc.Open(CString(HostContentFixture(name)))) << HostContentFixture(name);
    ASSERT_TRUE(doc.AcquirePage(page, 0));
  }
  CAcrobatDoc doc{false};
  CAcrobatPage page;
};

// Forms are entered first and visited after; containers are entered, not visited; an
// element inside a form inside a form is visited with the product of both forms' matrices.
TEST_F(ContentWalksTest, EnumerateVisitsNestedElementsWithTheirFullMatrix) {
  Open("structure.pdf");
  std::vector<Visit> visits;
  ASSERT_TRUE(EnumPageElements(page, Record, &visits));
  std::vector<int> types;
  for (const Visit& v : visits) types.push_back(v.type);
  const std::vector<int> form = {kPDEText, kPDEText, kPDEPath, kPDEForm, kPDEForm};
  std::vector<int> expected = {kPDEText, kPDEPath, kPDEText, kPDEText};
  expected.insert(expected.end(), form.begin(), form.end());
  expected.insert(expected.end(), form.begin(), form.end());
  expected.insert(expected.end(), {kPDEImage, kPDEPath, kPDEShading, kPDEPath});
  EXPECT_EQ(types, expected);
  // The first form: [2 0 0 2 110 310]; its inner form [0.5 0 0 0.5 20 40] inside it.
  const ASFixedMatrix& outerText = visits[4].matrix;
  EXPECT_EQ(std::vector<double>({D(outerText.a), D(outerText.h), D(outerText.v)}),
            std::vector<double>({2, 110, 310}));
  const ASFixedMatrix& innerText = visits[5].matrix;
  EXPECT_EQ(std::vector<double>({D(innerText.a), D(innerText.d), D(innerText.h), D(innerText.v)}),
            std::vector<double>({1, 1, 150, 390}));
  EXPECT_FALSE(page.ContentAcquired) << "the walk releases the content";

  // Without forms: the forms are visited as plain elements.
  visits.clear();
  ASSERT_TRUE(EnumPageElementsNoForms(page, Record, &visits));
  EXPECT_EQ(visits.size(), 10u);
}

// A visitor's false ends only the list it was visited in.
TEST_F(ContentWalksTest, StoppingInsideAContainerStopsOnlyThatList) {
  Open("structure.pdf");
  std::vector<Visit> visits;
  auto stopAtFirst = [](CElementLocation& location, PDEElement, int type, void* client) {
    static_cast<std::vector<Visit>*>(client)->push_back({type, location.matrix});
    return false;
  };
  ASSERT_TRUE(EnumPageElements(page, stopAtFirst, &visits));
  // Each container's first element stops only that container (the containers are not
  // visited); the page list stops at its first element visited, the plain text.
  std::vector<int> types;
  for (const Visit& v : visits) types.push_back(v.type);
  EXPECT_EQ(types, std::vector<int>({kPDEText, kPDEPath, kPDEText, kPDEText}));
}

TEST_F(ContentWalksTest, DeleteRemovesExactlyTheRefusedElementsEverywhere) {
  Open("structure.pdf");
  auto dropPaths = [](CElementLocation&, PDEElement, int type, void*) { return type != kPDEPath; };
  ASSERT_TRUE(DeletePageElementsWhere(page, dropPaths, nullptr));
  std::vector<Visit> visits;
  ASSERT_TRUE(EnumPageElements(page, Record, &visits));
  int paths = 0, texts = 0;
  for (const Visit& v : visits) {
    paths += v.type == kPDEPath;
    texts += v.type == kPDEText;
  }
  EXPECT_EQ(paths, 0);
  EXPECT_EQ(texts, 7);
}

// On a host below version 10, a form whose content the visitor changed is rebuilt and
// takes the old form's place; the page draws the change.
TEST_F(ContentWalksTest, EditRebuildsChangedFormsOnOlderHosts) {
  Open("structure.pdf");
  ASSERT_TRUE(page.AcquireContent());
  PDEElement formBefore = PDEContentGetElem(page.Content, 4);
  auto dropFirstChar = [](CElementLocation& location, PDEElement element, int type, void*) {
    if (type != kPDEText || location.matrix.h == 0) return false;  // text inside forms only
    PDETextRemoveChars(element, kPDETextChar, 0, 1);
    return true;
  };
  ASSERT_TRUE(EditPageElementsKeepContent(page, dropFirstChar, nullptr));
  EXPECT_NE(PDEContentGetElem(page.Content, 4), formBefore);
  EXPECT_EQ(PDEObjectGetType(PDEContentGetElem(page.Content, 4)), kPDEForm);
  // The text of the last text visited in the rebuilt form: its inner form's, changed too.
  CString text;
  GetFormElementText(PDEContentGetElem(page.Content, 4), text);
  EXPECT_EQ(text, "nner form text");
  ASSERT_TRUE(page.CommitContent());
}

// From version 10 on the form stays in place; its edited content is written with the page.
TEST_F(ContentWalksTest, EditKeepsFormsInPlaceOnNewerHosts) {
  Open("structure.pdf");
  qs::host::SetHostVersion(10, 0);
  ASSERT_TRUE(page.AcquireContent());
  PDEElement formBefore = PDEContentGetElem(page.Content, 4);
  auto dropFirstChar = [](CElementLocation& location, PDEElement element, int type, void*) {
    if (type != kPDEText || location.matrix.h == 0) return false;
    PDETextRemoveChars(element, kPDETextChar, 0, 1);
    return true;
  };
  const bool changed = EditPageElementsKeepContent(page, dropFirstChar, nullptr);
  qs::host::ResetAppSettings();
  ASSERT_TRUE(changed);
  EXPECT_EQ(PDEContentGetElem(page.Content, 4), formBefore);
  CString text;
  GetFormElementText(formBefore, text);
  EXPECT_EQ(text, "nner form text");
  ASSERT_TRUE(page.CommitContent());
}

// A form that draws itself, directly or through another form, is entered once along each
// path: the form that closes the cycle has no content, so every walk ends.
TEST_F(ContentWalksTest, FormsThatDrawThemselvesAreWalkedOnce) {
  struct Case {
    const char* file;
    std::vector<CString> texts;  // the texts walked, in the order visited
  };
  const Case cases[] = {{"form-self.pdf", {"Page text", "Secret in form"}},
                        {"form-cycle.pdf", {"Secret in A", "Secret in B"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Open(c.file);
    std::vector<CString> texts;
    ASSERT_TRUE(EnumPageElements(
        page,
        [](CElementLocation& location, PDEElement element, int type, void* client) {
          CString text;
          if (type == kPDEText) {
            AppendRunTextsProc(location, element, type, &text);
            static_cast<std::vector<CString>*>(client)->push_back(text);
          }
          return true;
        },
        &texts));
    EXPECT_EQ(texts, c.texts);
    // Deleting and editing walks end too, and the redaction reaches the text of each form.
    auto removeText = [](CElementLocation&, PDEElement, int type, void*) {
      return type != kPDEText;
    };
    ASSERT_TRUE(DeletePageElementsWhere(page, removeText, nullptr));
    int left = 0;
    EXPECT_FALSE(EditPageElements(
        page,
        [](CElementLocation&, PDEElement, int type, void* client) {
          *static_cast<int*>(client) += type == kPDEText;
          return false;
        },
        &left));
    EXPECT_EQ(left, 0);
    page.Close();
    doc.Close();
  }
}

// Reads the content of every form in `content`, nested ones too (a walk reads it and keeps
// it with its form).
void ReadForms(PDEContent content) {
  for (ASInt32 i = 0; i < PDEContentGetNumElems(content); ++i) {
    PDEElement element = PDEContentGetElem(content, i);
    switch (PDEObjectGetType(element)) {
      case kPDEForm: {
        PDEContent inner = PDEFormGetContent(element);
        ReadForms(inner);
        PDERelease(inner);
        break;
      }
      case kPDEContainer:
        ReadForms(PDEContainerGetContent(element));
        break;
      case kPDEGroup:
        ReadForms(PDEGroupGetContent(element));
        break;
      default:
        break;
    }
  }
}

// A rebuilt form that cannot be added to its content, or placed where the old one was (a
// form whose own /Matrix cannot be inverted), is released, not leaked: the walk raises.
TEST_F(ContentWalksTest, EditReleasesTheRebuiltFormWhenAddingOrPlacingItFails) {
  const struct {
    const char* file;
    bool failAdding;
  } cases[] = {{"structure.pdf", true}, {"form-flat.pdf", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Open(c.file);
    ASSERT_TRUE(page.AcquireContent());
    auto dropFirstChar = [](CElementLocation& location, PDEElement element, int type, void*) {
      if (type != kPDEText || location.matrix.h == 0) return false;
      PDETextRemoveChars(element, kPDETextChar, 0, 1);
      return true;
    };
    // The forms' content is read first, so the walk itself makes nothing that outlives it
    // but what it leaks.
    ReadForms(page.Content);
    const ASUns32 before = qs::host::HostContentObjectCount();
    if (c.failAdding) qs::host::InjectHostFault(qs::host::HostFault::ContentAdd, kASErrNoMemory);
    EXPECT_THROW(EditPageElementsKeepContent(page, dropFirstChar, nullptr), HostError);
    qs::host::ClearHostFault();
    EXPECT_EQ(qs::host::HostContentObjectCount(), before)
        << "the rebuilt form outlived the failure";
    page.Close();
    doc.Close();
  }
}

TEST_F(ContentWalksTest, TaggedContainersAndSingleElements) {
  Open("structure.pdf");
  int spans = 0;
  EnumTaggedContainers(
      page, ASAtomFromString("Span"),
      [](CElementLocation&, PDEElement, int, void* c) {
        ++*static_cast<int*>(c);
        return true;
      },
      &spans);
  EXPECT_EQ(spans, 2);
  EXPECT_TRUE(RemoveTaggedContainersWhere(
      page, ASAtomFromString("Artifact"),
      [](CElementLocation&, PDEElement, int, void*) { return true; }, nullptr));
  EXPECT_EQ(GetPageElementCount(page), 9);
  CAcrobatElement copy;
  ASSERT_TRUE(GetPageElementCopy(page, 5, copy));
  EXPECT_EQ(copy.GetType(), kPDEImage);
  EXPECT_TRUE(copy.Owned);
  ASSERT_TRUE(AddPageElement(page, kPDEAfterLast, copy));
  EXPECT_EQ(GetPageElementCount(page), 10);
  ASSERT_TRUE(RemovePageElement(page, 0));
  EXPECT_FALSE(RemovePageElement(page, 100)) << "a host error gives false";
  ASSERT_TRUE(RemoveAllPageElements(page));
  EXPECT_EQ(GetPageElementCount(page), 0);
}

class AcrobatElementTest : public ContentWalksTest {};

TEST_F(AcrobatElementTest, EditsOfContainersTextAndEmptyWrappers) {
  Open("structure.pdf");
  ASSERT_TRUE(page.AcquireContent());
  CAcrobatElement none;
  EXPECT_FALSE(none.Translate(Fixed(1), Fixed(1)));
  EXPECT_EQ(none.GetType(), kNoElementType);
  CAcrobatElement container(PDEContentGetElem(page.Content, 0));
  ASFixedRect before{}, after{};
  ASSERT_TRUE(container.GetBBox(&before));
  EXPECT_TRUE(container.Translate(Fixed(5), Fixed(5)));
  ASSERT_TRUE(container.GetBBox(&after));
  EXPECT_EQ(before.left, after.left);
  // MoveTo of a text gives every run the same place.
  CAcrobatElement text(PDEContentGetElem(page.Content, 3));
  ASSERT_TRUE(text.MoveTo(Fixed(100), Fixed(200)));
  for (int r = 0; r < PDETextGetNumRuns(text.Element); ++r) {
    ASFixedMatrix m{};
    PDETextGetMatrix(text.Element, kPDETextRun, r, &m);
    EXPECT_EQ(m.h, Fixed(100));
    EXPECT_EQ(m.v, Fixed(200));
  }
  // An image moves by its matrix; its box follows.
  CAcrobatElement image(PDEContentGetElem(page.Content, 6));
  ASSERT_TRUE(image.Translate(Fixed(10), Fixed(-10)));
  ASSERT_TRUE(image.GetBBox(&after));
  EXPECT_EQ(D(after.left), 410);
  EXPECT_EQ(D(after.bottom), 590);
  // Offsets beyond the fixed range hold an image or a text at its edge: none wraps round to
  // the other side.
  constexpr ASFixed kMost = std::numeric_limits<ASFixed>::max();
  constexpr ASFixed kLeast = std::numeric_limits<ASFixed>::min();
  for (CAcrobatElement* element : {&image, &text}) {
    ASSERT_TRUE(element->Translate(kMost, kLeast));
    ASSERT_TRUE(element->Translate(kMost, kLeast));
    ASFixedMatrix m{};
    if (PDEObjectGetType(element->Element) == kPDEText)
      PDETextGetMatrix(element->Element, kPDETextRun, 0, &m);
    else
      PDEElementGetMatrix(element->Element, &m);
    EXPECT_EQ(m.h, kMost);
    EXPECT_EQ(m.v, kLeast);
  }
  page.ReleaseContent();
}

TEST_F(AcrobatElementTest, LigatureTable) {
  const ASAtom standard = ASAtomFromString("StandardEncoding");
  const ASAtom mac = ASAtomFromString("MacRomanEncoding");
  const ASAtom win = ASAtomFromString("WinAnsiEncoding");
  int count = 0;
  EXPECT_STREQ(FindLigature(standard, 174, count), "fi");
  EXPECT_STREQ(FindLigature(standard, 175, count), "fl");
  EXPECT_STREQ(FindLigature(mac, 222, count), "fi");
  EXPECT_STREQ(FindLigature(mac, 140, count), "fi");
  EXPECT_STREQ(FindLigature(mac, 223, count), "fl");
  EXPECT_EQ(FindLigature(win, 174, count), nullptr);
  EXPECT_EQ(count, 0);
  const unsigned char bytes[] = {'a', 174, 'b', 175};
  char out[9];
  ExpandLigatures(standard, bytes, 4, out);
  EXPECT_STREQ(out, "afibfl");
}

TEST_F(AcrobatElementTest, RunInfoReadsTextFontSizeAndTrimmedBox) {
  Open("standard14.pdf");
  ASSERT_TRUE(page.AcquireContent());
  PDEText text = PDEContentGetElem(page.Content, 0);
  PDETextSplitRunAt(text, 5);  // run 1 is now " Helvetica text"
  CTextRunInfo info;
  ASSERT_TRUE(info.ReadRun(text, 1, true));
  EXPECT_EQ(qs::platform::Utf16ToUtf8(info.Text), "Helvetica text");
  EXPECT_STREQ(ASAtomGetString(info.FontName), "Helvetica");
  EXPECT_EQ(info.FontSize, 12);
  ASFixedRect h{};
  PDETextGetBBox(text, kPDETextChar, 6, &h);
  EXPECT_EQ(info.Box.left, h.left);
  EXPECT_GT(info.LargestGap, -1);
  // Touching is no overlap.
  ASFixedRect touching = info.Box;
  touching.left = info.Box.right;
  touching.right = info.Box.right + Fixed(10);
  EXPECT_FALSE(info.OverlapsRect(touching));
  page.ReleaseContent();
}

}  // namespace content_walks_test
