// Deleting the pages that hold given texts (see doctoolkit/PageDeletionByText.h).
#include <doctoolkit/PageDeletionByText.h>

#include <common/RegularExpression.h>
#include <common/StringUtils.h>
#include <doctoolkit/PageDeletion.h>
#include <doctoolkit/TextSearchRules.h>
#include <platform/Containers.h>

namespace {

// Every line of the list compiles with the settings' switches; false without a line.
bool AllLinesCompile(const CExtractByTextSettings& settings) {
  CStringArrayW lines;
  // A list without a single line is refused here, so an empty search cannot go on to the deletion.
  if (!TokenizeToArrayW(settings.SearchList, u"\r\n", lines) || lines.empty()) return false;
  for (const CStringW& line : lines) {
    CRegularExpression expression;
    // One line that does not compile rejects the whole list before the document is searched or
    // changed.
    if (!expression.CompileSearchTextW(line, settings.UseRegex, settings.MatchCase,
                                       settings.WholeWords))
      return false;
  }
  return true;
}

}  // namespace

bool DeletePagesByText(CAcrobatDoc& doc, const CExtractByTextSettings& settings, int& found) {
  found = 0;
  if (doc.HostDoc == nullptr || !AllLinesCompile(settings)) return false;
  CDWordArray pages;
  if (!FindPagesWithTextListFromSettings(doc, settings, pages)) return false;
  // Set before the deletion, so the number of matching pages is reported even if DeletePages then
  // fails. With no match the list is empty and the call succeeds.
  found = static_cast<int>(pages.size());
  const CStringW text =
      settings.StubMessage.empty() ? CStringW(u"This page has been deleted") : settings.StubMessage;
  // The text only matters when pages are replaced; otherwise DeletePages ignores it.
  return DeletePages(doc, pages, false, settings.ReplaceWithStub, &text);
}
