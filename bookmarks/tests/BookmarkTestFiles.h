#pragma once
// What the bookmark tests share: the navigation fixture, the outline of a saved file as
// PyMuPDF reads it (data/toc.py), and bookmarks found by title.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <bookmarks/BookmarkTree.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>
#include <testsupport/TestFiles.h>

namespace qs::test {

inline std::string SourceFile(const std::string& path) {
  return std::string(QS_SOURCE_DIR) + "/" + path;
}

// Ten pages of 612 x 792 (the last rotated by 90), page labels, and an outline (pre-order):
// Front Matter (page 1) > Preface (3); Part One (5) > Chapter 1 (named "Chapter1") >
// Section 1.1 (6), Chapter 2 (named /chap2), Links (a URI); Duplicate (10) > Preface (4).
// A "Dests" name tree holds "Chapter1", "Intro", "chap2" and "nowhere".
inline std::string NavigationPdf() { return SourceFile("docmodel/tests/data/navigation.pdf"); }

// "level|title|page|view|state" per outline item in pre-order (see data/toc.py).
inline std::vector<std::string> Toc(const std::string& pdf) {
  int status = 0;
  const std::string out = RunCommand(
      "/usr/bin/python3 " + Quote(SourceFile("bookmarks/tests/data/toc.py")) + " " + Quote(pdf),
      status, false);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first bookmark of the document titled so (pre-order); the null bookmark when none.
inline PDBookmark Find(const CAcrobatDoc& doc, const std::u16string& title) {
  PDBookmark found{0, 0};
  FindBookmarkByTitle(doc.GetRootBookmark(), found, title, true);
  return found;
}

inline std::u16string TitleOf(PDBookmark bookmark) {
  CStringW title;
  GetBookmarkTitleW(bookmark, title);
  return title;
}

// The titles of the children in order.
inline std::vector<std::u16string> ChildTitles(PDBookmark parent) {
  std::vector<PDBookmark> children;
  CollectBookmarkChildren(parent, children);
  std::vector<std::u16string> titles;
  for (const PDBookmark& child : children) titles.push_back(TitleOf(child));
  return titles;
}

}  // namespace qs::test
