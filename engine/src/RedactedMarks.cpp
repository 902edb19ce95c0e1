/*
 * Remembers the text that lay under each redaction mark, so that copies of it elsewhere in the
 * document can be looked for once the redaction is done. For each page Read groups the areas into
 * marks and cuts the covered text into stretches, then Keep passes on the stretches of the marks
 * that were used. The current marks and page number are replaced by the next Read, so Keep has to
 * come before it. Report comes last, over what Keep and Read gathered from all pages.
 */
#include <engine/RedactedMarks.h>

#include <algorithm>
#include <string>

#include <common/HostErrors.h>
#include <docmodel/AnnotsMadeHere.h>
#include <engine/RemovedTextCopies.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// The switch that makes annotations of the kind redaction marks.
const char* SwitchOfMarkKind(const CString& subtype) {
  // Any other kind, an empty subtype included, falls to the rectangle switch.
  if (subtype == "Highlight") return "RedactHighlight";
  if (subtype == "StrikeOut") return "RedactCrossout";
  if (subtype == "Underline") return "RedactUnderline";
  return "RedactRectangle";
}

// Page indexes count from 0 and messages from 1; widening first keeps the addition from
// overflowing an int.
CString MarkPageNumberText(int index) { return std::to_string(static_cast<long long>(index) + 1); }

}  // namespace

CRedactedMarks::CRedactedMarks(CRedactingSettings& settings, CAcrobatDoc& document)
    : m_settings(settings), m_document(document) {}

CRedactedMarks::~CRedactedMarks() = default;

void CRedactedMarks::Read(CAcrobatPage& page, const std::vector<CRedactingArea>& areas,
                          const CPageReading& reading) {
  m_marks.clear();
  m_page = page.GetPageNumber();
  std::vector<size_t> markOfArea(areas.size());
  for (size_t i = 0; i < areas.size(); ++i) {
    // An area with an annotation index opens a mark, and the areas after it with a negative index
    // belong to that mark: indexes 4, -1, -1, 7 give two marks of 3 and 1 areas. The first area
    // opens one in any case, so back() below has an element.
    if (i == 0 || areas[i].AnnotIndex >= 0) {
      Mark mark;
      mark.FirstArea = i;
      mark.AnnotIndex = areas[i].AnnotIndex;
      // Origin and kind are copied now, so Keep needs no annotation handle.
      if (areas[i].AnnotIndex >= 0 && areas[i].Annot != PDAnnot{}) {
        mark.FromFile = !IsAnnotMadeHere(areas[i].Annot);
        mark.Subtype = ASAtomGetString(PDAnnotGetSubtype(areas[i].Annot));
      }
      m_marks.push_back(mark);
    }
    ++m_marks.back().AreaCount;
    markOfArea[i] = m_marks.size() - 1;
  }
  // Leaving before the check keeps a page without areas off the list of unread pages.
  if (areas.empty()) return;
  // The page's text as the redaction check read it before the redaction; a page whose words
  // it could not read has nothing to take here.
  if (reading.Page != m_page || reading.AreaOfUnit.size() != reading.Text.size() ||
      reading.Inserted.size() != reading.Text.size()) {
    m_unreadPages.push_back(m_page);
    return;
  }
  TakeStretches(reading.Text, reading.AreaOfUnit, reading.Inserted, markOfArea);
}

// Takes "ab cd" with an inserted blank and both words covered as the one stretch "ab cd"; were the
// middle unit a real character outside the mark, the stretches would be "ab" and "cd". Several
// inserted units in a row shrink to one blank. The three page lists are indexed alike and must be
// equally long, which Read checks.
void CRedactedMarks::TakeStretches(const CStringW& text, const std::vector<int>& areaOfUnit,
                                   const std::vector<bool>& inserted,
                                   const std::vector<size_t>& markOfArea) {
  // For each mark, its characters' positions in the page text, in order.
  std::vector<std::vector<size_t>> covered(m_marks.size());
  for (size_t i = 0; i < areaOfUnit.size(); ++i) {
    const int hit = areaOfUnit[i];
    // A negative number means the unit lies under no area.
    if (hit < 0 || static_cast<size_t>(hit) >= markOfArea.size()) continue;
    covered[markOfArea[static_cast<size_t>(hit)]].push_back(i);
  }
  // Each mark's stretches: a stretch goes on over the blanks and line ends the page text
  // inserts, and stops at a character the mark does not cover.
  for (size_t m = 0; m < m_marks.size(); ++m) {
    CStringW stretch;
    size_t last = 0;
    for (const size_t i : covered[m]) {
      if (!stretch.empty()) {
        bool joined = true;
        for (size_t k = last + 1; k < i && joined; ++k) joined = inserted[k];
        if (!joined) {
          m_marks[m].Texts.push_back(stretch);
          stretch.clear();
        } else if (i > last + 1) {
          stretch += u' ';
        }
      }
      stretch += text[i];
      last = i;
    }
    if (!stretch.empty()) m_marks[m].Texts.push_back(stretch);
  }
}

// Needs the same areas in the same order as Read got, because each mark holds a range of indexes
// into them. One area with a use count above zero makes the whole mark used; the texts of unused
// marks are dropped.
void CRedactedMarks::Keep(const std::vector<CRedactingArea>& areas) {
  for (const Mark& mark : m_marks) {
    bool used = false;
    for (size_t a = mark.FirstArea; a < mark.FirstArea + mark.AreaCount && a < areas.size(); ++a)
      used = used || areas[a].UseCount > 0;
    if (!used) continue;
    for (const CStringW& text : mark.Texts) m_removed.AddRemovedText(text, m_page);
    if (!mark.FromFile) continue;
    ++m_settings.Log.MarksTakenFromFile;
    CString removed;
    // The first text follows a blank and later ones a comma, so a mark that covered no text leaves
    // the sentence whole.
    for (const CStringW& text : mark.Texts)
      removed += (removed.empty() ? " " : ", ") +
                 m_settings.Log.QuotedFoundText(qs::platform::Utf16ToUtf8(text));
    m_fromFile.push_back("Page " + MarkPageNumberText(m_page) + ": the " + mark.Subtype +
                         " annotation " + std::to_string(mark.AnnotIndex + 1) +
                         " came with the file and was taken as a redaction mark; what it "
                         "covered was removed" +
                         removed + " (" + SwitchOfMarkKind(mark.Subtype) +
                         "=false leaves annotations of its kind be).");
  }
  // Emptied so that a second call cannot count the same marks again.
  m_marks.clear();
}

void CRedactedMarks::Report() {
  if (!m_fromFile.empty()) {
    m_settings.LogLine(
        "Marks taken from the file: " + std::to_string(m_settings.Log.MarksTakenFromFile) +
        " (annotations the document brought with it, redacted as marks)");
    for (const CString& line : m_fromFile) m_settings.LogLine(line);
  }
  for (const int page : m_unreadPages)
    m_settings.LogWarning("the words under the marks of page " + MarkPageNumberText(page) +
                          " could not be read, so no copy of them elsewhere in the file was "
                          "looked for");
  // Runs after the other lines are logged, so a host error here costs only the search for copies:
  // a fatal one goes on to the caller, any other becomes a warning.
  try {
    ReportRemovedTextCopies(m_settings, m_document, m_removed);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    m_settings.LogWarning(
        "the document's other texts could not all be searched for the values removed",
        ": " + HostErrorText(e));
  }
}
