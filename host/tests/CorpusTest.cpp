// The host over the real PDF files beside the checkout (../shared/corpus, or the folder
// named by QS_CORPUS_DIR): pages, boxes, rotation and annotations as qpdf --json and the
// corpus's files.json see them, and every file saved anew passes qpdf --check.
#include <map>

#include "QpdfJsonPages.h"

namespace corpus_test {

using namespace qs::test::pdf;

struct CorpusFile {
  std::string path;  // below the corpus folder
  int pages = 0;
  bool encrypted = false;
  std::map<std::string, int> annotations;  // count by subtype
};

std::vector<CorpusFile> ReadFileList(const std::string& corpus) {
  std::vector<CorpusFile> files;
  JSON list = JSON::parse(Slurp(corpus + "/files.json"));
  list.forEachDictItem([&](const std::string& key, JSON data) {
    if (key != "data") return;
    data.forEachArrayItem([&](JSON entry) {
      CorpusFile file;
      entry.forEachDictItem([&](const std::string& k, JSON v) {
        std::string number;
        bool flag = false;
        if (k == "path") v.getString(file.path);
        if (k == "pages" && v.getNumber(number)) file.pages = std::stoi(number);
        if (k == "encrypted" && v.getBool(flag)) file.encrypted = flag;
        if (k == "annotations")
          v.forEachDictItem([&](const std::string& subtype, JSON count) {
            if (count.getNumber(number)) file.annotations[subtype] = std::stoi(number);
          });
      });
      if (fs::exists(corpus + "/" + file.path)) files.push_back(file);
    });
  });
  return files;
}

std::map<std::string, int> AnnotationCounts(PDDoc doc) {
  std::map<std::string, int> counts;
  for (ASInt32 i = 0; i < impl::PDDocGetNumPages(doc); ++i) {
    Page page(doc, i);
    for (ASInt32 k = 0; k < impl::PDPageGetNumAnnots(page); ++k) {
      const PDAnnot annot = impl::PDPageGetAnnot(page, k);
      if (impl::PDAnnotIsValid(annot))
        ++counts[impl::ASAtomGetString(impl::PDAnnotGetSubtype(annot))];
    }
  }
  return counts;
}

TEST(Corpus, HostReadsAndWritesTheRealFilesAsOtherToolsDo) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) {
    GTEST_SKIP() << "no corpus of real PDF files beside the checkout (../shared/corpus; set "
                    "QS_CORPUS_DIR to point at one)";
  }
  const std::vector<CorpusFile> files = ReadFileList(corpus);
  ASSERT_GE(files.size(), 5u);
  TempFolder temp;
  int index = 0;
  for (const CorpusFile& file : files) {
    SCOPED_TRACE(file.path);
    const std::string path = corpus + "/" + file.path;
    const char* password = file.encrypted ? "openpassword" : nullptr;
    if (file.encrypted) {
      EXPECT_EQ(ErrorOf([&] { Doc doc(path); }), kPDErrNeedPassword);
    }
    const QpdfJsonPages json(path, password ? password : "");
    if (json.Pages().empty() && file.pages > 0) {
      // Damaged beyond what qpdf repairs (the page tree is gone): refused, not opened empty.
      EXPECT_EQ(ErrorOf([&] { Doc doc(path, password); }), kPDErrDamaged);
      continue;
    }
    Doc doc(path, password);
    EXPECT_EQ(impl::PDDocGetNumPages(doc), file.pages);
    ExpectPagesAgree(doc, json);
    EXPECT_EQ(AnnotationCounts(doc), file.annotations);

    const std::string saved = temp / ("saved-" + std::to_string(index) + ".pdf");
    const PDSaveFlags flags = index++ % 2 == 0 ? PDSaveFull : PDSaveFull | PDSaveLinearized;
    SaveDoc(doc, saved, flags);
    EXPECT_TRUE(PassesQpdfCheck(saved, password ? password : ""));
    Doc reopened(saved, password);
    ExpectPagesAgree(reopened, json);
  }
}

}  // namespace corpus_test
