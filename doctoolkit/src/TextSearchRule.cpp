#include <doctoolkit/TextSearchRule.h>

CTextSearchRule::CTextSearchRule()
    : MatchCase(false),
      WholeWords(false),
      CountLineEnds(false),
      UseRegExp(true),
      UserData(0),
      Area{0, 0, 0, 0},
      UseArea(false),
      ExecuteCode(false),
      StopSearchOnMatch(false),
      CopyFile(false) {
  Reset();
}

CTextSearchRule::CTextSearchRule(const CTextSearchRule& other) : CTextSearchRule() {
  *this = other;
}

CTextSearchRule& CTextSearchRule::operator=(const CTextSearchRule& other) {
  if (this == &other) return *this;
  MatchCase = other.MatchCase;
  WholeWords = other.WholeWords;
  CountLineEnds = other.CountLineEnds;
  UseRegExp = other.UseRegExp;
  PageRange = other.PageRange;
  RegExp = other.RegExp;
  Format = other.Format;
  UserData = other.UserData;
  Description = other.Description;
  FontFilter = other.FontFilter;
  Area = other.Area;
  UseArea = other.UseArea;
  ActionCode = other.ActionCode;
  ExecuteCode = other.ExecuteCode;
  StopSearchOnMatch = other.StopSearchOnMatch;
  CopyFile = other.CopyFile;
  CopyFolder = other.CopyFolder;
  Suffix = other.Suffix;
  Prefix = other.Prefix;
  Results = other.Results;
  Expression = other.Expression;
  return *this;
}

void CTextSearchRule::Reset() {
  MatchCase = false;
  WholeWords = false;
  CountLineEnds = false;
  UseRegExp = true;
  PageRange = CPageRangeSelection();
  RegExp.clear();
  Format.clear();
  Description.clear();
  ActionCode.clear();
  CopyFolder.clear();
  Suffix.clear();
  Prefix.clear();
  UserData = 0;
  FontFilter.SetDefaults();
  Area = ASFixedRect{0, 0, 0, 0};
  UseArea = false;
  ExecuteCode = false;
  CopyFile = false;
  StopSearchOnMatch = false;
  TextList.clear();
  TextMap.clear();
}
