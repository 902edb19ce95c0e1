// Outlines and attached files: the input is a PDF file. Its outline is walked by the
// toolkit's walks (every item, pre-order and post-order, the split plans by bookmark sections
// and by level) and its attached files, nested documents included, are written out into a
// private folder. The promises: each walk visits an item at most once; every name a split plan
// makes from a title is one or more plain names ("." and ".." never among them); every file written
// lies inside the folder and the files together keep to the run's size limit; a failure is a
// refusal.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <bookmarks/BookmarkTree.h>
#include <common/ExtractionLimits.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/Attachments.h>
#include <doctoolkit/PageGroups.h>
#include <host/HostCalls.h>

#include "FuzzPlugIn.h"
#include "FuzzSupport.h"

namespace {

namespace fs = std::filesystem;
using qs::fuzz::Expect;

// Small limits, so that a run stays short whatever the file nests.
constexpr int kDepth = 3;
constexpr std::uint64_t kTotalBytes = std::uint64_t{4} << 20;

bool PlainNames(const CString& path) {
  std::string text = path;
  for (char& c : text)
    if (c == '\\') c = '/';
  if (text.empty() || text.front() == '/') return false;
  for (const auto& name : fs::path(text))
    if (name == "." || name == ".." || name.empty()) return false;
  return true;
}

// `objects`: a bound on the file's objects (its size: each takes more than a byte).
void Walks(CAcrobatDoc& doc, size_t objects) {
  std::vector<PDBookmark> items;
  CollectBookmarkDescendants(doc.GetRootBookmark(), items);
  std::set<std::pair<ASUns32, ASUns32>> distinct;
  for (const PDBookmark& item : items)
    Expect(distinct.insert({item.docWord, item.objWord}).second,
           "an outline walk visited an item twice");
  size_t visits = 0;
  EnumBookmarkTreePostOrder(
      doc.GetRootBookmark(),
      [](PDBookmark, void* data) {
        ++*static_cast<size_t*>(data);
        return true;
      },
      &visits, true);
  Expect(visits == items.size(), "the post-order walk visited other items than the pre-order");
  for (const bool byLevel : {false, true}) {
    std::vector<CGroupOfPageRanges> plan;
    if (byLevel)
      GroupPagesByBookmarkLevel(doc, 1, 1, 3, plan);
    else
      GroupPagesByBookmarks(doc, 1, 3, plan);
    Expect(plan.size() <= objects, "a split plan has more parts than the file has objects");
    for (const CGroupOfPageRanges& group : plan)
      Expect(group.Filename.empty() || PlainNames(group.Filename),
             "a split plan names a part outside its folder: " + group.Filename);
  }
}

void Extraction(CAcrobatDoc& doc) {
  const std::string folder = qs::fuzz::TempFolder() + "/out/";
  std::vector<CEmbeddedFileInfo> files;
  ExtractAllEmbeddedFiles(doc, CString(folder), true, files);
  std::uint64_t total = 0;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
    Expect(!entry.is_symlink(), "extraction made a link");
    if (entry.is_regular_file()) total += entry.file_size();
  }
  Expect(total <= kTotalBytes, "extraction wrote more than its size limit");
  // Anything written outside the folder would be beside it.
  for (const auto& entry : fs::directory_iterator(qs::fuzz::TempFolder(), ec)) {
    const std::string name = entry.path().filename().string();
    Expect(name == "out" || name == "input.pdf" || name.rfind(".", 0) == 0 || entry.is_directory(),
           "extraction wrote outside its folder: " + name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qs::fuzz::EnsurePlugIn();
  ExtractionLimits().MaxDepth = kDepth;
  ExtractionLimits().MaxTotalBytes = kTotalBytes;
  qs::fuzz::ClearTempFolder();
  const std::string path = qs::fuzz::WriteTempFile("input.pdf", qs::fuzz::AsText(data, size));
  try {
    CAcrobatDoc doc(false);
    if (!doc.Open(CString(path))) return 0;
    Walks(doc, size);
    Extraction(doc);
  } catch (const HostError& error) {
    qs::fuzz::ExpectRefusal(error, "the outline and attachments of a file");
  }
  qs::fuzz::ClearTempFolder();
  return 0;
}
