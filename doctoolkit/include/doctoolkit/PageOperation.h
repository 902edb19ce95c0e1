#pragma once
// One operation of a list of page edits (insert, replace or delete pages) that names the
// pages of the document by the numbers they had before the list was applied, and the list
// with the messages its application reports (ApplyPageOperations, PageArrangement.h).

#include <vector>

#include <platform/Containers.h>
#include <platform/Strings.h>

class CPageOperation {
 public:
  enum Kind : int { Delete = 0, Insert = 1, Replace = 2 };

  // "Delete Pages", "Insert Pages" or "Replace Pages"; any other kind leaves `name` alone.
  void GetName(CString& name) const;

  CString SourceFile;       // the PDF file whose pages are inserted or replace pages
  int SourceFirstPage = 0;  // zero-based
  int SourcePageCount = 0;
  int TargetPage = 0;   // initial number: insert before it, replace or delete from it
  int DeleteCount = 0;  // pages a delete operation removes
  int Kind = Delete;
};

struct CPageOperationList {
  std::vector<CPageOperation> Operations;
  CStringArray Messages;  // filled by ApplyPageOperations
};
