// Fit changes of action destinations: the numbers each new fit type takes from the old
// destination and the page box on pages turned 0, 90, 180 and 270 degrees; the action
// changes that follow (a new "GoTo" action, a named destination changed for every action
// that uses it, a remote destination rewritten in place) and the stored options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/ActionOptions.h>
#include <bookmarks/DestinationFitType.h>
#include <bookmarks/NamedDestinations.h>
#include <common/HostOwners.h>
#include <common/HostValues.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace action_fit_changes_test {

std::string Data(const std::string& path) { return std::string(QS_SOURCE_DIR) + "/" + path; }

// destinations.pdf: pages 0 to 3 turned 0, 90, 180 and 270 degrees, each with the crop
// box left 10, bottom 20, right 600, top 780; "Dests" holds "Beta" (page 1, /Fit).
std::string DestinationsPdf() { return Data("host/tests/data/destinations.pdf"); }

constexpr double kNull = -1000;  // a number written as the null object

CosObj Numbers(CosDoc cos, CosObj page, const char* fit, const std::vector<double>& numbers) {
  const CosObj array = CosNewArray(cos, false, 6);
  CosArrayPut(array, 0, page);
  CosArrayPut(array, 1, CosNewName(cos, false, Atom(fit)));
  for (size_t i = 0; i < numbers.size(); ++i)
    CosArrayPut(
        array, static_cast<ASTArraySize>(i + 2),
        numbers[i] == kNull ? CosNewNull() : CosNewFixed(cos, false, ASFloatToFixed(numbers[i])));
  return array;
}

CosObj PageDest(PDDoc doc, ASInt32 page, const char* fit, const std::vector<double>& numbers) {
  PageOwner owner(PDDocAcquirePage(doc, page));
  return Numbers(PDDocGetCosDoc(doc), PDPageGetCosObj(owner.get()), fit, numbers);
}

PDAction Action(PDDoc doc, const char* kind, CosObj dest) {
  const CosDoc cos = PDDocGetCosDoc(doc);
  const CosObj dict = CosNewDict(cos, true, 3);
  CosDictPut(dict, Atom("S"), CosNewName(cos, false, Atom(kind)));
  CosDictPut(dict, Atom("D"), dest);
  if (std::string(kind) == "GoToR")
    CosDictPut(dict, Atom("F"), CosNewString(cos, false, "other.pdf", 9));
  return PDActionFromCosObj(dict);
}

// A destination array as text: its fit name and numbers ("null" for the null object), the
// page left out: "/FitR 10 20 600 780".
std::string Text(CosObj array) {
  if (CosObjGetType(array) != CosArray) return "not an array";
  std::string out;
  for (ASTArraySize i = 1; i < CosArrayLength(array); ++i) {
    const CosObj item = CosArrayGet(array, i);
    if (!out.empty()) out += " ";
    char number[32];
    switch (CosObjGetType(item)) {
      case CosName:
        out += std::string("/") + ASAtomGetString(CosNameValue(item));
        break;
      case CosNull:
        out += "null";
        break;
      case CosInteger:
      case CosFixed:
        std::snprintf(number, sizeof number, "%g", FixedToDouble(CosFixedValue(item)));
        out += number;
        break;
      default:
        out += "?";
    }
  }
  return out;
}

ASFixedRect Rect(double left, double top, double right, double bottom) {
  return ASFixedRect{ASFloatToFixed(left), ASFloatToFixed(top), ASFloatToFixed(right),
                     ASFloatToFixed(bottom)};
}

class ActionFitChangesTest : public qs::test::PlugInTest {};

// Box L 10, B 20, R 600, T 780; old XYZ left 50 top 700, old FitH top 500, old FitV left
// 40, old FitR 30 40 300 400 (left bottom right top).
TEST_F(ActionFitChangesTest, NewFitTakesItsNumbersFromTheOldViewAndThePage) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(DestinationsPdf())));
  const PDDoc pd = doc.HostDoc;
  const ASFixedRect given = Rect(1, 4, 3, 2);
  const struct {
    ASInt32 page;  // also the quarter turns of its rotation
    const char* oldFit;
    std::vector<double> old;
    const char* newFit;
    bool adapt;
    const char* made;
  } cases[] = {
      {0, "XYZ", {50, 700, 0}, "Fit", true, "/Fit"},
      {0, "XYZ", {50, 700, 0}, "FitH", true, "/FitH 700"},
      {1, "XYZ", {50, 700, 0}, "FitH", true, "/FitH 50"},
      {0, "Fit", {}, "FitBH", true, "/FitBH 780"},
      {1, "Fit", {}, "FitH", true, "/FitH 10"},
      {2, "Fit", {}, "FitH", true, "/FitH 20"},
      {3, "Fit", {}, "FitH", true, "/FitH 600"},
      {1, "FitV", {40}, "FitH", true, "/FitH 600"},
      {2, "FitR", {30, 40, 300, 400}, "FitH", true, "/FitH 400"},
      {0, "Fit", {}, "FitV", true, "/FitV 10"},
      {1, "FitH", {500}, "FitV", true, "/FitV 20"},
      {2, "FitB", {}, "FitBV", true, "/FitBV 600"},
      {3, "Fit", {}, "FitV", true, "/FitV 780"},
      {1, "XYZ", {50, 700, 0}, "FitV", true, "/FitV 700"},
      {0, "XYZ", {kNull, 700, 0}, "FitV", true, "/FitV null"},
      {0, "FitR", {30, 40, 300, 400}, "FitV", true, "/FitV 30"},
      {0, "Fit", {}, "XYZ", true, "/XYZ 10 780 2"},
      {2, "Fit", {}, "XYZ", true, "/XYZ 600 20 2"},
      {1, "FitH", {500}, "XYZ", true, "/XYZ 500 20 2"},
      {3, "FitH", {500}, "XYZ", true, "/XYZ 500 780 2"},
      {1, "FitV", {40}, "XYZ", true, "/XYZ 10 40 2"},
      {3, "XYZ", {50, 700, 0}, "XYZ", true, "/XYZ 50 700 2"},
      {0, "Fit", {}, "FitR", true, "/FitR 10 20 600 780"},
      {1, "Fit", {}, "FitR", true, "/FitR 20 600 780 10"},
      {2, "XYZ", {50, 700, 0}, "FitR", true, "/FitR 50 780 10 700"},
      {3, "FitH", {500}, "FitR", true, "/FitR 780 10 20 500"},
      {1, "FitV", {40}, "FitR", true, "/FitR 40 600 780 10"},
      {3, "FitR", {30, 40, 300, 400}, "FitR", true, "/FitR 30 40 300 400"},
      // Without adapting, the given rectangle (1 4 3 2) and zoom.
      {1, "Fit", {}, "FitR", false, "/FitR 1 2 3 4"},
      {1, "Fit", {}, "XYZ", false, "/XYZ 1 4 2"},
      {2, "Fit", {}, "FitH", false, "/FitH 4"},
      {3, "FitR", {30, 40, 300, 400}, "FitB", false, "/FitB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " " + c.oldFit + " to " + c.newFit);
    const PDAction action = Action(pd, "GoTo", PageDest(pd, c.page, c.oldFit, c.old));
    const std::string before = Text(CosDictGet(PDActionGetCosObj(action), Atom("D")));
    ASFixed zoom = 0x20000;
    PDViewDest made{0, 0};
    ASSERT_TRUE(ChangeDestinationFitType(pd, action, Atom(c.newFit), given, c.adapt, zoom, made));
    EXPECT_EQ(Text(PDViewDestGetCosObj(made)), c.made);
    ASInt32 page = -1;
    PDViewDestGetAttr(made, &page, nullptr, nullptr, nullptr);
    EXPECT_EQ(page, c.page);
    // A "GoTo" action itself is not changed; the caller makes a new one.
    EXPECT_EQ(Text(CosDictGet(PDActionGetCosObj(action), Atom("D"))), before);
  }

  // Remote destinations use the Letter box (0 0 612 792) and change in place.
  const PDAction remote =
      Action(pd, "GoToR",
             Numbers(PDDocGetCosDoc(pd), CosNewInteger(PDDocGetCosDoc(pd), false, 7), "Fit", {}));
  ASFixed zoom = 0;
  PDViewDest made{0, 0};
  ASSERT_TRUE(ChangeDestinationFitType(pd, remote, Atom("FitR"), given, true, zoom, made));
  const CosObj d = CosDictGet(PDActionGetCosObj(remote), Atom("D"));
  EXPECT_EQ(Text(d), "/FitR 0 0 612 792");
  EXPECT_EQ(CosIntegerValue(CosArrayGet(d, 0)), 7);

  // Refused: an unknown fit, another kind of action, a name that leads nowhere.
  EXPECT_FALSE(ChangeDestinationFitType(pd, remote, Atom("Sideways"), given, true, zoom, made));
  EXPECT_EQ(Text(d), "/FitR 0 0 612 792");
  const CosDoc cos = PDDocGetCosDoc(pd);
  EXPECT_FALSE(ChangeDestinationFitType(pd, Action(pd, "URI", CosNewNull()), Atom("Fit"), given,
                                        true, zoom, made));
  EXPECT_FALSE(ChangeDestinationFitType(pd, Action(pd, "GoTo", CosNewString(cos, false, "No", 2)),
                                        Atom("Fit"), given, true, zoom, made));
}

// The action follows: an explicit "GoTo" is replaced by a new action (its "Next" kept); a
// "GoTo" to a named destination changes the name's entry only when asked, so that every
// action using the name shows the new view; the saved file passes qpdf.
TEST_F(ActionFitChangesTest, ActionsFollowTheChange) {
  qs::test::TempFolder temp;
  const std::string out = temp / "fits.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(DestinationsPdf())));
    const PDDoc pd = doc.HostDoc;
    const CosDoc cos = PDDocGetCosDoc(pd);

    const PDAction explicitGoTo = Action(pd, "GoTo", PageDest(pd, 0, "XYZ", {50, 700, 0}));
    const CosObj next = CosNewDict(cos, false, 1);
    CosDictPut(PDActionGetCosObj(explicitGoTo), Atom("Next"), next);
    CAcrobatAction action(explicitGoTo, pd);
    bool replaced = true;
    EXPECT_FALSE(action.ChangeFitType("Diagonal", Rect(0, 0, 0, 0), 0, true, true, replaced));
    EXPECT_FALSE(replaced);
    EXPECT_EQ(action.HostAction, explicitGoTo);
    ASSERT_TRUE(action.ChangeFitType("FitH", Rect(0, 0, 0, 0), 0, true, true, replaced));
    EXPECT_TRUE(replaced);
    EXPECT_NE(action.HostAction, explicitGoTo);
    const CosObj made = PDActionGetCosObj(action.HostAction);
    EXPECT_EQ(Text(CosDictGet(made, Atom("D"))), "/FitH 700");
    EXPECT_EQ(CosDictGet(made, Atom("Next")), next);

    // Two actions use "Beta" (a /Fit on page 1, turned 90 degrees).
    const PDAction first = Action(pd, "GoTo", CosNewString(cos, false, "Beta", 4));
    const PDAction second = Action(pd, "GoTo", CosNewName(cos, false, Atom("Beta")));
    CAcrobatAction named(first, pd);
    EXPECT_FALSE(named.ChangeFitType("XYZ", Rect(0, 0, 0, 0), 0, true, false, replaced));
    PDViewDest beta{0, 0};
    ASSERT_TRUE(LookupNamedDestination(pd, "Beta", beta));
    EXPECT_EQ(Text(PDViewDestGetCosObj(beta)), "/Fit");
    ASSERT_TRUE(named.ChangeFitType("XYZ", Rect(0, 0, 0, 0), 0x10000, true, true, replaced));
    EXPECT_FALSE(replaced);
    EXPECT_EQ(named.HostAction, first);
    const PDViewDest followed = PDViewDestResolve(PDActionGetDest(second), pd);
    EXPECT_EQ(Text(PDViewDestGetCosObj(followed)), "/XYZ 10 20 1");

    // A remote named destination and other kinds are left alone.
    const PDAction remoteNamed = Action(pd, "GoToR", CosNewString(cos, false, "Beta", 4));
    CAcrobatAction remote(remoteNamed, pd);
    EXPECT_FALSE(remote.ChangeFitType("Fit", Rect(0, 0, 0, 0), 0, true, true, replaced));
    CAcrobatAction web(Action(pd, "URI", CosNewNull()), pd);
    EXPECT_FALSE(web.ChangeFitType("Fit", Rect(0, 0, 0, 0), 0, true, true, replaced));
    // A remote "XYZ" without a left given zoom 1: the left stays undefined, written as null.
    CAcrobatAction far(
        Action(pd, "GoToR", Numbers(cos, CosNewInteger(cos, false, 3), "XYZ", {kNull, 500, 0})),
        pd);
    ASSERT_TRUE(far.ChangeFitType("XYZ", Rect(0, 0, 0, 0), 0x10000, true, true, replaced));
    EXPECT_FALSE(replaced);

    // Stored on links of page 0, so that the file carries them.
    PageOwner page(PDDocAcquirePage(pd, 0));
    double bottom = 100;
    for (const PDAction a : {action.HostAction, first, far.HostAction}) {
      const ASFixedRect rect = Rect(100, bottom + 50, 200, bottom);
      bottom += 100;
      PDAnnot link = PDPageCreateAnnot(page.get(), Atom("Link"), &rect);
      PDPageAddAnnot(page.get(), PDAnnotAddLast, link);
      PDLinkAnnotSetAction(link, a);
    }
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  // Read back by PyMuPDF: the first link goes to the new /FitH view of page 1 (one-based),
  // the second, through the named destination, to page index 1.
  int status = 0;
  const std::string links = qs::test::RunCommand(
      "/usr/bin/python3 -c \"import fitz,sys\n"
      "d = fitz.open(sys.argv[1])\n"
      "for l in d[0].get_links(): print(l['kind'], l.get('page'), l.get('name'), "
      "l.get('nameddest'))\" " +
          qs::test::Quote(out),
      status, false);
  ASSERT_EQ(status, 0) << links;
  EXPECT_NE(links.find("page=1&view=FitH,"), std::string::npos) << links;
  EXPECT_NE(links.find("\n1 1 "), std::string::npos) << links;
  // The remote destination as qpdf writes it out.
  std::string json = qs::test::RunCommand("qpdf --json " + qs::test::Quote(out), status, false);
  json.erase(std::remove_if(json.begin(), json.end(), ::isspace), json.end());
  EXPECT_NE(json.find("\"/D\":[3,\"/XYZ\",null,500,1]"), std::string::npos);
}

// Each view choice of the options on a GoTo with old XYZ 50 700 on the unturned page.
TEST_F(ActionFitChangesTest, OptionsChooseTheView) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(DestinationsPdf())));
  const PDDoc pd = doc.HostDoc;
  const ASFixedRect custom = Rect(11, 22, 33, 4);
  const struct {
    ASInt32 zoomFit;
    const char* made;  // nullptr: refused
  } cases[] = {
      {0, "/XYZ 50 700 0"},    {1, "/Fit"},          {2, "/FitH 700"},
      {3, "/FitBH 700"},       {4, "/XYZ 50 700 1"}, {5, "/XYZ 11 22 2.5"},
      {6, "/FitR 11 4 33 22"}, {7, nullptr},         {-1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoomFit);
    const PDAction old = Action(pd, "GoTo", PageDest(pd, 0, "XYZ", {50, 700, 0}));
    CAcrobatAction action(old, pd);
    bool replaced = false;
    const CActionOptions options(c.zoomFit, custom, 0x28000, true);
    ASSERT_EQ(action.ApplyActionOptions(options, replaced), c.made != nullptr);
    if (c.made == nullptr) {
      EXPECT_EQ(action.HostAction, old);
      continue;
    }
    EXPECT_TRUE(replaced);
    EXPECT_EQ(Text(CosDictGet(PDActionGetCosObj(action.HostAction), Atom("D"))), c.made);
  }
}

// A remote destination array rewritten in place; a fit it cannot take ("FitR", or an
// unknown name) leaves the array whole.
TEST_F(ActionFitChangesTest, RemoteDestinationRewrittenInPlace) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(DestinationsPdf())));
  const PDDoc pd = doc.HostDoc;
  const CosDoc cos = PDDocGetCosDoc(pd);
  const ASFixedRect given = Rect(1, 2, 3, 4);
  const struct {
    const char* oldFit;
    std::vector<double> old;
    const char* fit;
    bool keep;
    ASFixed zoom;
    const char* after;  // the array afterwards
    bool changed;
  } cases[] = {
      {"XYZ", {50, 700, 0}, "Fit", false, 0, "/Fit", true},
      {"XYZ", {50, 700, 0}, "FitBH", false, 0, "/FitBH 2", true},
      {"XYZ", {50, 700, 0}, "FitV", true, 0, "/FitV 50", true},
      {"Fit", {}, "XYZ", false, 0x18000, "/XYZ 1 2 1.5", true},
      {"FitH", {500}, "XYZ", true, 0, "/XYZ null 500 0", true},
      {"XYZ", {50, 700, 0}, "FitR", false, 0, "/XYZ 50 700 0", false},
      {"XYZ", {50, 700, 0}, "Upward", false, 0, "/XYZ 50 700 0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.oldFit) + " to " + c.fit);
    const CosObj array = Numbers(cos, CosNewInteger(cos, false, 3), c.oldFit, c.old);
    CAcrobatAction action(Action(pd, "GoToR", array), pd);
    EXPECT_EQ(action.ChangeRemoteFitType(c.fit, given, c.zoom, c.keep), c.changed);
    EXPECT_EQ(Text(array), c.after);
    EXPECT_EQ(CosIntegerValue(CosArrayGet(array, 0)), 3);
  }
  CAcrobatAction local(Action(pd, "GoTo", PageDest(pd, 0, "Fit", {})), pd);
  EXPECT_FALSE(local.ChangeRemoteFitType("Fit", given, 0, false));
}

TEST_F(ActionFitChangesTest, OptionsRoundTripThroughCabinets) {
  const CActionOptions fresh;
  EXPECT_EQ(fresh.CustomZoom, 0x10000);
  EXPECT_TRUE(fresh.ProcessNamedDest);

  CabinetOwner parent(ASCabNew());
  const CActionOptions saved(6, Rect(1.5, 700, 300.25, 20), 0x28000, false);
  ASSERT_TRUE(saved.SaveToCabinet(parent.get(), "View"));
  CActionOptions loaded;
  ASSERT_TRUE(loaded.LoadFromCabinet(parent.get(), "View"));
  EXPECT_EQ(loaded.ZoomFit, 6);
  EXPECT_EQ(loaded.CustomRect.left, saved.CustomRect.left);
  EXPECT_EQ(loaded.CustomRect.top, saved.CustomRect.top);
  EXPECT_EQ(loaded.CustomRect.right, saved.CustomRect.right);
  EXPECT_EQ(loaded.CustomRect.bottom, saved.CustomRect.bottom);
  EXPECT_EQ(loaded.CustomZoom, 0x28000);
  EXPECT_FALSE(loaded.ProcessNamedDest);

  // An empty cabinet: zoom 0 (a new record has 1.0), named destinations processed.
  CabinetOwner empty(ASCabNew());
  ASSERT_TRUE(loaded.Load(empty.get()));
  EXPECT_EQ(loaded.ZoomFit, 0);
  EXPECT_EQ(loaded.CustomZoom, 0);
  EXPECT_TRUE(loaded.ProcessNamedDest);
  EXPECT_FALSE(loaded.LoadFromCabinet(parent.get(), "Missing"));
  EXPECT_FALSE(loaded.Load(nullptr));
  EXPECT_FALSE(saved.Save(nullptr));
}

}  // namespace action_fit_changes_test
