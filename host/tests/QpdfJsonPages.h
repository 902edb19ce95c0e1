/*
 * Runs the qpdf command on a PDF, turns its JSON into plain page records and compares a host
 * document with them. The constructor does all the parsing: it gathers the page references in
 * order and a table of objects keyed by reference, and only then builds the records, since
 * inherited values are looked up in that table. ExpectPagesAgree needs a successful run and brings
 * the stored rotation into the host's form before comparing.
 */
#pragma once
// What qpdf --json says about the pages of a file: the page objects in order, their media
// and crop boxes and rotation (inherited along /Parent, as the PDF format defines it) and
// the number of entries of /Annots. The host's answers are checked against these.
#include <qpdf/JSON.hh>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PdfTestSupport.h"

namespace qs::test::pdf {

struct JsonPage {
  // Stays as it is when neither the page nor an ancestor has a usable /MediaBox.
  double media[4] = {0, 0, 612, 792};  // llx lly urx ury, normalised
  double crop[4] = {0, 0, 0, 0};
  long rotate = 0;  // as stored (inherited), not normalised
  int annots = 0;
};

class QpdfJsonPages {
 public:
  // Runs qpdf --json on the file; Ok() is false when that failed.
  explicit QpdfJsonPages(const std::string& path, const std::string& password = "") {
    int status = 0;
    const std::string pw = password.empty() ? "" : " --password=" + Quote(password);
    const std::string out = RunCommand(
        "qpdf --json=2 --json-key=pages --json-key=qpdf" + pw + " " + Quote(path), status, false);
    // qpdf exits with 3 when it had only warnings; its output is still complete enough to read.
    if (status != 0 && status != 3) return;
    JSON root = JSON::parse(out);
    std::vector<std::string> order;
    root.forEachDictItem([&](const std::string& key, JSON value) {
      if (key == "pages") {
        value.forEachArrayItem([&](JSON page) {
          page.forEachDictItem([&](const std::string& k, JSON v) {
            std::string ref;
            if (k == "object" && v.getString(ref)) order.push_back(ref);
          });
        });
      } else if (key == "qpdf") {
        value.forEachArrayItem([&](JSON part) {
          part.forEachDictItem([&](const std::string& k, JSON v) {
            // Object keys look like "obj:5 0 R". Cutting the first four characters leaves "5 0 R",
            // the same form that references have as values, so a reference can be looked up
            // directly.
            if (k.rfind("obj:", 0) != 0) return;
            v.forEachDictItem([&](const std::string& kind, JSON body) {
              if (kind == "value") objects_.emplace(k.substr(4), body);
              if (kind == "stream")
                body.forEachDictItem([&](const std::string& s, JSON dict) {
                  // Of a stream only the dictionary is kept, under the same kind of key as other
                  // objects.
                  if (s == "dict") objects_.emplace(k.substr(4), dict);
                });
            });
          });
        });
      }
    });
    for (const std::string& ref : order) pages_.push_back(Page(ref));
    ok_ = true;
  }

  bool Ok() const { return ok_; }
  const std::vector<JsonPage>& Pages() const { return pages_; }

 private:
  // A value with references followed.
  JSON Resolve(JSON value) const {
    std::string text;
    // The hop limit ends a chain of references that leads back to itself. A string that is no
    // reference, or names an unknown object, is returned unchanged.
    for (int hops = 0; hops < 32 && value.getString(text); ++hops) {
      const auto found = objects_.find(text);
      if (text.size() < 4 || text.compare(text.size() - 2, 2, " R") != 0 || found == objects_.end())
        break;
      value = found->second;
    }
    return value;
  }

  std::optional<JSON> Entry(JSON dict, const std::string& key) const {
    std::optional<JSON> result;
    Resolve(dict).forEachDictItem([&](const std::string& k, JSON v) {
      if (k == key) result = Resolve(v);
    });
    return result;
  }

  std::optional<JSON> Inherited(const std::string& ref, const std::string& key) const {
    std::string current = ref;
    // Remembers the nodes visited, so a /Parent loop ends the search instead of running forever.
    std::set<std::string> seen;
    while (seen.insert(current).second && objects_.count(current) != 0) {
      const JSON node = objects_.at(current);
      if (auto value = Entry(node, key)) return value;
      std::optional<JSON> parent;
      node.forEachDictItem([&](const std::string& k, JSON v) {
        // Taken unresolved, because the reference text itself is the key of the next node.
        if (k == "/Parent") parent = v;
      });
      if (!parent || !parent->getString(current)) break;
    }
    return std::nullopt;
  }

  // Leaves `out` untouched and returns false unless exactly four numbers are found. Corners may
  // come in either order: [400 500 100 200] gives 100 200 400 500.
  static bool Box(std::optional<JSON> value, double out[4]) {
    if (!value) return false;
    std::vector<double> numbers;
    value->forEachArrayItem([&](JSON item) {
      std::string number;
      if (item.getNumber(number)) numbers.push_back(std::stod(number));
    });
    if (numbers.size() != 4) return false;
    out[0] = std::min(numbers[0], numbers[2]);
    out[1] = std::min(numbers[1], numbers[3]);
    out[2] = std::max(numbers[0], numbers[2]);
    out[3] = std::max(numbers[1], numbers[3]);
    return true;
  }

  JsonPage Page(const std::string& ref) const {
    JsonPage page;
    Box(Inherited(ref, "/MediaBox"), page.media);
    // Without a usable crop box the page shows its whole media box, so this must follow the media
    // box step.
    if (!Box(Inherited(ref, "/CropBox"), page.crop))
      std::copy(page.media, page.media + 4, page.crop);
    std::string number;
    if (auto rotate = Inherited(ref, "/Rotate"); rotate && rotate->getNumber(number))
      page.rotate = std::lround(std::stod(number));
    // Read from the page alone, since /Annots is not inherited.
    if (auto annots = Entry(objects_.at(ref), "/Annots"))
      annots->forEachArrayItem([&](JSON) { ++page.annots; });
    return page;
  }

  bool ok_ = false;
  std::map<std::string, JSON> objects_;
  std::vector<JsonPage> pages_;
};

// The rotation as the host normalises it: modulo 360; a value that is not a multiple of 90
// counts as 0.
inline long NormalRotation(long degrees) {
  // The second step lifts negative remainders: -90 gives 270, and 450 gives 90.
  const long normal = ((degrees % 360) + 360) % 360;
  return normal % 90 == 0 ? normal : 0;
}

// Compares the host's pages of an open document with qpdf's view of the file.
inline void ExpectPagesAgree(PDDoc doc, const QpdfJsonPages& json) {
  // A failed ASSERT leaves only this function; the caller's test goes on. The count check also
  // keeps the loop within both page lists.
  ASSERT_TRUE(json.Ok());
  const auto& pages = json.Pages();
  ASSERT_EQ(impl::PDDocGetNumPages(doc), static_cast<ASInt32>(pages.size()));
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    PDPage page = impl::PDDocAcquirePage(doc, static_cast<ASInt32>(i));
    ASFixedRect media{}, crop{};
    impl::PDPageGetMediaBox(page, &media);
    impl::PDPageGetCropBox(page, &crop);
    // One unit of the 16.16 fixed-point format, so a value rounded or cut to that format still
    // agrees.
    const double tolerance = 1.0 / 65536;
    EXPECT_NEAR(ToDouble(media.left), pages[i].media[0], tolerance);
    EXPECT_NEAR(ToDouble(media.bottom), pages[i].media[1], tolerance);
    EXPECT_NEAR(ToDouble(media.right), pages[i].media[2], tolerance);
    EXPECT_NEAR(ToDouble(media.top), pages[i].media[3], tolerance);
    EXPECT_NEAR(ToDouble(crop.left), pages[i].crop[0], tolerance);
    EXPECT_NEAR(ToDouble(crop.bottom), pages[i].crop[1], tolerance);
    EXPECT_NEAR(ToDouble(crop.right), pages[i].crop[2], tolerance);
    EXPECT_NEAR(ToDouble(crop.top), pages[i].crop[3], tolerance);
    EXPECT_EQ(impl::PDPageGetRotate(page), NormalRotation(pages[i].rotate));
    EXPECT_EQ(impl::PDPageGetNumAnnots(page), pages[i].annots);
    // The checks in this loop are EXPECT, so a mismatch does not skip the release.
    impl::PDPageRelease(page);
  }
}

}  // namespace qs::test::pdf
