#include <jobs/PageRanges.h>

CPageRangeCriteria::CPageRangeCriteria() : Enable(false), Target(1), ExcludeLastPage(false) {}

CRangeOfPages::CRangeOfPages()
    : StartPage(0),
      NumPages(0),
      Options(0),
      TransparencyLevel(0),
      WatermarkBehindText(false),
      WatermarkFontSize(0),
      PadToEvenNumberOfPages(false),
      FirstPage(0),
      LastPage(0),
      NumActualPages(0),
      Step(0) {
  Clear();
  SetDefaults();
}

void CRangeOfPages::Clear() {
  StartPage = 0;
  NumPages = 0;
  Options = 0;
  FirstPage = 0;
  LastPage = 0;
  NumActualPages = 0;
  Step = 0;
}

void CRangeOfPages::SetDefaults() {
  TransparencyLevel = 50;
  WatermarkBehindText = true;
  WatermarkFontSize = 45;
  PadToEvenNumberOfPages = false;
}

CGroupOfPageRanges::CGroupOfPageRanges() = default;

void CGroupOfPageRanges::Clear() {
  Ranges.clear();
  Filename.clear();
  Title.clear();
}
