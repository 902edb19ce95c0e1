// Page labels written: a new label dictionary, a label range set for the page it starts at,
// and a range taken away. The /PageLabels number tree is written back flat (one /Nums array
// in page order), whatever shape it was read in.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pd/PDImpl.h"
#include "pd/PageLabelRanges.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

using cos::BadParameter;

using Range = pd::LabelRange;

// Every range of the tree (a damaged tree gives what can be read of it), in page order; of
// two ranges for one page the later one read wins, as it does for the readers.
std::vector<Range> ReadRanges(PDDocRec& doc) {
  std::vector<Range> unique;
  for (const Range& r : pd::LabelRanges(doc)) {
    if (!unique.empty() && unique.back().first == r.first)
      unique.back() = r;
    else
      unique.push_back(r);
  }
  return unique;
}

// The ranges as the catalog's /PageLabels; no entry when none is left.
void WriteRanges(PDDocRec& doc, const std::vector<Range>& ranges) {
  QPDFObjectHandle root = pd::Root(doc);
  if (ranges.empty()) {
    root.removeKey("/PageLabels");
  } else {
    QPDFObjectHandle nums = QPDFObjectHandle::newArray();
    for (const Range& r : ranges) {
      nums.appendItem(QPDFObjectHandle::newInteger(r.first));
      nums.appendItem(r.dict);
    }
    QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
    tree.replaceKey("/Nums", nums);
    root.replaceKey("/PageLabels", tree);
  }
  cos::MarkChanged(*doc.cos);
}

// A tree must label the first page: when it has no range there, the pages before its first
// range get the numbers they show without a label, through a range of decimal numbers
// without a prefix from the first page.
void LabelFirstPage(std::vector<Range>& ranges) {
  const auto first =
      std::find_if(ranges.begin(), ranges.end(), [](const Range& r) { return r.first >= 0; });
  if (first != ranges.end() && first->first == 0) return;
  QPDFObjectHandle decimal = QPDFObjectHandle::newDictionary();
  decimal.replaceKey("/S", QPDFObjectHandle::newName("/D"));
  ranges.insert(first, Range{0, decimal});
}

// Whether a range labels its pages with their plain numbers, as no label does: decimal,
// without a prefix, from 1.
bool IsPlainNumbers(QPDFObjectHandle label) {
  if (!label.isDictionary()) return false;
  QPDFObjectHandle style = label.getKey("/S");
  QPDFObjectHandle prefix = label.getKey("/P");
  QPDFObjectHandle start = label.getKey("/St");
  return style.isName() && style.getName() == "/D" &&
         (prefix.isNull() || (prefix.isString() && prefix.getStringValue().empty())) &&
         (start.isNull() || (start.isInteger() && start.getIntValue() == 1));
}

void CheckPageIndex(PDDocRec& doc, ASInt32 pageNum, const char* call) {
  const size_t count = pd::Pages(doc).size();
  if (pageNum < 0 || static_cast<size_t>(pageNum) >= count)
    BadParameter(call, "there is no page " + std::to_string(pageNum));
}

}  // namespace

namespace impl {

// A direct label dictionary of the document: /S when a style is given, /P when the prefix
// has bytes, /St when the first number is not 1.
PDPageLabel PDPageLabelNew(PDDoc doc, ASAtom style, const char* prefix, ASInt32 prefixLength,
                           ASInt32 startAt) {
  const char* call = "PDPageLabelNew";
  PDDocRec& d = pd::Doc(doc, call);
  if (startAt < 1) BadParameter(call, "the first number is 1 or more");
  if (prefix == nullptr && prefixLength > 0) BadParameter(call, "no prefix");
  QPDFObjectHandle label = QPDFObjectHandle::newDictionary();
  if (style != ASAtomNull) {
    const std::string name = ASAtomGetString(style);
    if (name != "None") {
      if (name != "D" && name != "R" && name != "r" && name != "A" && name != "a")
        BadParameter(call, "no numbering style " + name);
      label.replaceKey("/S", QPDFObjectHandle::newName("/" + name));
    }
  }
  const size_t length = prefix == nullptr  ? 0
                        : prefixLength < 0 ? std::strlen(prefix)
                                           : static_cast<size_t>(prefixLength);
  if (length > 0) label.replaceKey("/P", QPDFObjectHandle::newString(std::string(prefix, length)));
  if (startAt != 1) label.replaceKey("/St", QPDFObjectHandle::newInteger(startAt));
  return pd::FromCos<PDPageLabel>(cos::NewObject(*d.cos, label, false));
}

// The label range starting at the page becomes the label (replacing one that started there);
// it runs up to the next range, or to the last page. The first page gets a range of plain
// numbers when the tree has none there.
void PDDocSetPageLabel(PDDoc doc, ASInt32 pageNum, PDPageLabel label) {
  const char* call = "PDDocSetPageLabel";
  PDDocRec& d = pd::Doc(doc, call);
  CheckPageIndex(d, pageNum, call);
  QPDFObjectHandle dict = cos::Expect(pd::ToCos(label), CosDict, call);
  if (&cos::DocOf(pd::ToCos(label), call) != d.cos)
    BadParameter(call, "the label belongs to another document");
  std::vector<Range> ranges = ReadRanges(d);
  auto at = std::find_if(ranges.begin(), ranges.end(),
                         [&](const Range& r) { return r.first >= pageNum; });
  if (at != ranges.end() && at->first == pageNum)
    at->dict = dict;
  else
    ranges.insert(at, Range{pageNum, dict});
  LabelFirstPage(ranges);
  WriteRanges(d, ranges);
}

// The range that starts at the page goes, so its pages join the range before it (or have
// no label). Nothing changes when no range starts there. The first page's range, while
// later ones stay, gives way to the plain numbers its pages show without a label; a tree
// left with those numbers alone goes.
void PDDocRemovePageLabel(PDDoc doc, ASInt32 pageNum) {
  const char* call = "PDDocRemovePageLabel";
  PDDocRec& d = pd::Doc(doc, call);
  CheckPageIndex(d, pageNum, call);
  std::vector<Range> ranges = ReadRanges(d);
  auto at = std::find_if(ranges.begin(), ranges.end(),
                         [&](const Range& r) { return r.first == pageNum; });
  if (at == ranges.end()) return;
  ranges.erase(at);
  if (!ranges.empty()) LabelFirstPage(ranges);
  if (ranges.size() == 1 && ranges[0].first == 0 && IsPlainNumbers(ranges[0].dict)) ranges.clear();
  WriteRanges(d, ranges);
}

}  // namespace impl
}  // namespace qs::host
