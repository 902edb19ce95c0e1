// Deleting the pages that hold given texts (see doctoolkit/PageDeletionByText.h).
#include <doctoolkit/PageDeletionByText.h>

#include <vector>

#include <common/RegularExpression.h>
#include <common/StringUtils.h>
#include <doctoolkit/PageDeletion.h>
#include <doctoolkit/WordSearchFrame.h>

bool FindPagesWithTextLines(CAcrobatDoc& doc, const CExtractByTextSettings& settings,
                            CDWordArray& pages) {
  pages.clear();
  if (doc.HostDoc == nullptr) return false;
  CStringArrayW lines;
  if (!TokenizeToArrayW(settings.SearchList, u"\r\n", lines)) return false;
  std::vector<CRegularExpression> expressions(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!expressions[i].CompileSearchTextW(lines[i], settings.UseRegex, settings.MatchCase,
                                           settings.WholeWords))
      return false;
  }
  CWordSearchFrame frame(doc, settings.MatchCase, settings.WholeWords);
  CRedactingDictionary& dictionary = frame.Dictionary();
  CDWordArray found;
  const bool searched = frame.Run(0, doc.GetPageCount() - 1, nullptr, [&](int page) {
    if (!dictionary.AcquirePageWords(page)) return false;
    const CStringW text = dictionary.GetPageText();
    dictionary.ReleasePageWords(page);
    for (const CRegularExpression& expression : expressions) {
      int start = 0;
      int length = 0;
      if (expression.FindMatchPosW(text, 0, 0, start, length)) {
        found.push_back(static_cast<CDWordArray::value_type>(page));
        break;
      }
    }
    return true;
  });
  if (!searched) return false;
  pages = found;
  return true;
}

bool DeletePagesByText(CAcrobatDoc& doc, const CExtractByTextSettings& settings, int& found) {
  found = 0;
  CDWordArray pages;
  if (!FindPagesWithTextLines(doc, settings, pages)) return false;
  found = static_cast<int>(pages.size());
  const CStringW text =
      settings.StubMessage.empty() ? CStringW(u"This page has been deleted") : settings.StubMessage;
  return DeletePages(doc, pages, false, settings.ReplaceWithStub, &text);
}
