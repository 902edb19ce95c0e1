/*
 * Keeps a registry, for the life of the process, of annotation objects that callers report, so
 * that IsAnnotMadeHere can later tell them from others. It lives in one static map keyed by
 * document word, and nothing is written to the documents. When a document is duplicated,
 * CarryAnnotsMadeHere repeats the marks on the matching annotations of the copy.
 */
#include <docmodel/AnnotsMadeHere.h>

#include <algorithm>
#include <map>
#include <unordered_set>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <host/HostError.h>

namespace {

// The annotations made in each open document: its catalog, to tell whether the document is
// still open, and the numbers of its annotations' objects.
struct MadeInDocument {
  CosObj catalog{};
  std::unordered_set<ASUns32> objects;
};

std::map<ASUns32, MadeInDocument>& MadeAnnots() {
  static std::map<ASUns32, MadeInDocument> made;
  return made;
}

// Drops what was noted of the documents that are closed (the host refuses their objects).
void ForgetClosedDocuments() {
  auto& made = MadeAnnots();
  // The loop has no increment of its own: erase returns the iterator after the removed entry,
  // while advancing an erased iterator would be undefined.
  for (auto it = made.begin(); it != made.end();) {
    bool open = false;
    try {
      open = CosObjGetType(it->second.catalog) == CosDict;
    } catch (const HostError& e) {
      RethrowIfFatal(e);
    }
    it = open ? std::next(it) : made.erase(it);
  }
}

}  // namespace

void RememberAnnotMadeHere(PDAnnot annot) {
  const CosObj object = PDAnnotGetCosObj(annot);
  auto& made = MadeAnnots();
  auto found = made.find(object.docWord);
  if (found == made.end()) {
    // Cleaning up runs only when a new document word turns up, so marking further annotations in a
    // known document costs two lookups and no host queries.
    ForgetClosedDocuments();
    const CosObj catalog = CosDocGetRoot(CosObjGetDoc(object));
    found = made.emplace(object.docWord, MadeInDocument{catalog, {}}).first;
  }
  found->second.objects.insert(object.objWord);
}

bool IsAnnotMadeHere(PDAnnot annot) {
  const CosObj object = PDAnnotGetCosObj(annot);
  const auto found = MadeAnnots().find(object.docWord);
  return found != MadeAnnots().end() && found->second.objects.count(object.objWord) != 0;
}

void CarryAnnotsMadeHere(PDDoc source, PDDoc copy) {
  const auto found = MadeAnnots().find(CosDocGetRoot(PDDocGetCosDoc(source)).docWord);
  if (found == MadeAnnots().end() || found->second.objects.empty()) return;
  const ASInt32 pages = std::min(PDDocGetNumPages(source), PDDocGetNumPages(copy));
  for (ASInt32 i = 0; i < pages; ++i) {
    const PageOwner from(PDDocAcquirePage(source, i));
    const PageOwner to(PDDocAcquirePage(copy, i));
    const ASInt32 count = PDPageGetNumAnnots(from.get());
    // Annotations are paired by page and position, so pages whose counts differ offer no reliable
    // pairing and are skipped.
    if (count != PDPageGetNumAnnots(to.get())) continue;
    for (ASInt32 j = 0; j < count; ++j)
      if (IsAnnotMadeHere(PDPageGetAnnot(from.get(), j)))
        RememberAnnotMadeHere(PDPageGetAnnot(to.get(), j));
  }
}
