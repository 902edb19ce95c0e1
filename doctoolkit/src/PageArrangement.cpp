// Rearranging pages: moves, reversal, duplicates, pages from other files, operation lists
// and content copied between pages.
#include <doctoolkit/PageArrangement.h>

#include <set>
#include <string>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/Progress.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/CosStrings.h>
#include <doctoolkit/PageCopying.h>
#include <doctoolkit/PageUtilities.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

CString Format(const char* pattern, const CString& text) {
  CString out(pattern);
  const size_t at = out.find("%s");
  // Only the first "%s" is replaced and the text goes in as it is, so a percent sign in a file
  // name is not read as a pattern.
  if (at != CString::npos) out.replace(at, 2, text);
  return out;
}

CString InvalidInsertion(int page, const CString& file) {
  CString out = "Invalid insertion page number " + std::to_string(page) + " (from %s)";
  return Format(out.c_str(), file);
}

// The source page's content elements as elements of a content owned by this document:
// written out as a form, copied into the target's Cos document and read back.
bool CopiedContent(CAcrobatPage& source, CosDoc target, PDEOwner& form, PDEOwner& content) {
  if (!source.AcquireContent()) return false;
  CosObj stream{};
  CosObj resources{};
  PDEContentToCosObj(source.Content, kPDEContentToForm, target, &stream, &resources);
  // Objects already in the target's Cos document are used directly; others must be copied first,
  // since a form cannot refer to objects of another document.
  const bool sameDoc = source.GetCosDoc() == target;
  const CosObj streamCopy = sameDoc ? stream : CosObjCopy(stream, target, true);
  const CosObj resourcesCopy = sameDoc ? resources : CosObjCopy(resources, target, true);
  const ASFixedMatrix identity = {fixedOne, 0, 0, fixedOne, 0, 0};
  // The identity matrix keeps the elements at the coordinates they had on the source page.
  form.reset(PDEFormCreateFromCosObj(&streamCopy, &resourcesCopy, &identity));
  content.reset(PDEFormGetContent(form.get()));
  source.ReleaseContent();
  return true;
}

// The source page's elements in order in front of the target's own; commits.
bool AddUnder(CAcrobatPage& target, CAcrobatPage& source) {
  PDEOwner form;
  PDEOwner content;
  if (!CopiedContent(source, target.GetCosDoc(), form, content)) return false;
  if (!target.AcquireContent()) return false;
  ASInt32 after = kPDEBeforeFirst;
  const ASInt32 count = PDEContentGetNumElems(content.get());
  // Page content is painted in list order, so elements in front lie underneath. With three
  // elements, after runs from the start to 0 and 1; they land at 0, 1 and 2, and the target's
  // first element moves to 3.
  for (ASInt32 i = 0; i < count; ++i) {
    PDEContentAddElem(target.Content, after, PDEContentGetElem(content.get(), i));
    after = i;
  }
  // The elements came out of content, and content out of form, so both are held until the loop is
  // done and then freed in reverse order.
  content.reset();
  form.reset();
  return target.CommitContent();
}

// Records a message of ApplyPageOperations in both lists.
void Report(CPageOperationList& list, CStringArray& messages, const CString& text) {
  messages.push_back(text);
  list.Messages.push_back(text);
}

}  // namespace

// An after of -1 puts the page in front of the first one, which ReversePages relies on when its
// range starts at 0.
bool MovePage(CAcrobatDoc& doc, int after, int page) {
  if (doc.HostDoc == nullptr) return false;
  try {
    PDDocMovePage(doc.HostDoc, after, page);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// Takes the page at last again and again and puts it behind those already placed. Pages 0 1 2 3
// become 3 0 1 2, then 3 2 0 1, then 3 2 1 0, so n pages take n - 1 moves. A range of one page is
// left alone and gives true; after a failed move the earlier ones remain.
bool ReversePages(CAcrobatDoc& doc, int first, int last) {
  if (first < 0 || last >= doc.GetPageCount()) return false;
  for (int i = 0; i < last - first; ++i)
    if (!MovePage(doc, first + i - 1, last)) return false;
  return true;
}

bool ReversePagesWithProgress(CAcrobatDoc& doc, int first, int last) {
  if (first < 0 || last >= doc.GetPageCount()) return false;
  CProgressOperation progress;
  progress.Begin(doc.GetProgressMonitor(), doc.ProgressClientData, last - first, "Moving pages...");
  for (int i = 0; i < last - first; ++i) {
    StepProgress(doc, i + 1);
    if (!MovePage(doc, first + i - 1, last)) return false;  // the operation ends with `progress`
  }
  progress.End();
  return true;
}

// The new page starts from the source's media box, then gets its rotation, transition and duration
// before contents and annotations are copied. InsertPageCopy carries over less: the media box and
// the contents.
bool DuplicatePage(CAcrobatDoc& doc, int after, int source) {
  CAcrobatPage from;
  if (!doc.AcquirePage(from, source)) return false;
  try {
    ASFixedRect media{};
    from.GetMediaBox(media);
    CAcrobatPage copy;
    if (!CreatePage(doc, copy, after, media)) return false;
    copy.SetRotation(from.GetRotation());
    if (from.HasTransition()) copy.SetTransition(from.GetTransition());
    copy.SetDuration(from.GetDuration());
    return copy.CopyContentsAndAnnotsFrom(from, media, true);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// A copies value of 0 or less gives true before the range is looked at. A last page that is
// negative or too high means the end of the document, while a bad first page is an error.
bool DuplicatePages(CAcrobatDoc& doc, int copies, bool inPlace, int first, int last) {
  if (copies <= 0) return true;
  const int count = doc.GetPageCount();
  if (last < 0 || last >= count) last = count - 1;
  if (first < 0 || first >= count) return false;
  CProgressOperation progress;
  // Read before GetProgressMonitor is called, so single steps are reported only if the document
  // had a monitor on entry.
  const bool monitored = doc.ProgressMonitor != nullptr;
  progress.Begin(doc.GetProgressMonitor(), doc.ProgressClientData, (last - first + 1) * copies,
                 "Duplicating pages...");
  bool ok = true;
  int made = 0;
  const auto duplicate = [&](int after, int source) {
    // A failed copy does not end the run; the others are still tried and progress still advances.
    if (!DuplicatePage(doc, after, source)) ok = false;
    ++made;
    if (monitored) StepProgress(doc, made);
  };
  if (inPlace) {
    // Going from last to first keeps the sources still to come at their indices. Pages A B with
    // two copies become A A A B B B.
    for (int p = last; p >= first; --p)
      for (int c = 0; c < copies; ++c) duplicate(p, p);
  } else {
    // Copies go behind the current last page, so the count is asked for anew each time and the
    // sources never move. Pages A B with two copies become A B A B A B.
    for (int c = 0; c < copies; ++c)
      for (int p = first; p <= last; ++p) duplicate(doc.GetPageCount() - 1, p);
  }
  progress.End();
  // A copy that failed is reported: the caller is not told of pages that are not there.
  return ok;
}

bool ReplacePages(CAcrobatDoc& doc, const CAcrobatDoc& source, int firstTarget, int sourceFirst,
                  int count) {
  if (doc.HostDoc == nullptr || source.HostDoc == nullptr) return false;
  const int sourceCount = source.GetPageCount();
  // A start beyond the end of the source leaves nothing to replace and counts as success.
  if (sourceFirst >= sourceCount) return true;
  // With 5 source pages and a start at 3, a count of 10 is cut to 2.
  if (count > sourceCount - sourceFirst) count = sourceCount - sourceFirst;
  try {
    PDDocReplacePages(doc.HostDoc, firstTarget, source.HostDoc, sourceFirst, count, false, nullptr,
                      nullptr, nullptr, nullptr);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool ReplacePagesFromFile(CAcrobatDoc& doc, const CString& path, int firstTarget, int sourceFirst,
                          int count) {
  CAcrobatDoc file(false);
  try {
    if (!file.Open(path)) return false;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  // The pages are read from file here, so it is declared outside the try block and stays open
  // until the function returns.
  return ReplacePages(doc, file, firstTarget, sourceFirst, count);
}

bool InsertPagesFromFile(CAcrobatDoc& doc, const CString& path, int after, int sourceFirst,
                         int count) {
  CAcrobatDoc file(false);
  try {
    if (!file.Open(path)) return false;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return InsertPages(doc, file, after, sourceFirst, count);
}

int FindValueInIntArray(const std::vector<int>& values, int value) {
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] == value) return static_cast<int>(i);
  return -1;
}

// A position equal to the size is allowed and appends. For 0 1 2, position 1 and count 2 give 0 -1
// -1 1 2.
bool InsertMarkersInIntArray(std::vector<int>& values, int position, int count) {
  if (position < 0 || static_cast<size_t>(position) > values.size() || count < 1) return false;
  values.insert(values.begin() + position, static_cast<size_t>(count), -1);
  return true;
}

// Operations name pages by their numbers before the list was applied, and pageMap turns these into
// current positions. The first failing step ends the list, and changes made before it stay in the
// document. Only list.Messages is cleared at the start; messages is added to.
bool ApplyPageOperations(CAcrobatDoc& doc, CPageOperationList& list, CStringArray& messages) {
  if (doc.HostDoc == nullptr) return false;
  list.Messages.clear();
  // Each current page's number before the list was applied; -1 for an inserted page. The
  // map follows every change made to the document, also that of a step that failed.
  std::vector<int> pageMap;
  try {
    const int count = doc.GetPageCount();
    for (int i = 0; i < count; ++i) pageMap.push_back(i);
    // Deletions are collected and carried out last, so that an insertion or replacement naming a
    // page that is to be deleted still finds it.
    std::set<int> toDelete;
    for (const CPageOperation& op : list.Operations) {
      if (op.Kind == CPageOperation::Insert || op.Kind == CPageOperation::Replace) {
        if (op.SourcePageCount <= 0 || op.SourceFirstPage < 0) continue;
        // After two pages were inserted at page 2 of four, the map is 0 1 -1 -1 2 3, and page 2 is
        // found at position 4. A second insertion there lands behind the first one's pages. A
        // negative target is not looked up, because it would match a marker.
        const int position = op.TargetPage < 0 ? -1 : FindValueInIntArray(pageMap, op.TargetPage);
        if (position < 0) {
          Report(list, messages, InvalidInsertion(op.TargetPage, op.SourceFile));
          return false;
        }
        if (op.Kind == CPageOperation::Replace) {
          if (!ReplacePagesFromFile(doc, op.SourceFile, position, op.SourceFirstPage,
                                    op.SourcePageCount)) {
            Report(list, messages,
                   Format("An error occuring while replacing pages from %s", op.SourceFile));
            return false;
          }
          // The map is left as it is: replaced pages keep their old numbers, so a Delete for such
          // a number removes the replacement.
          continue;
        }
        // The markers count the pages the document gained, which may be fewer than asked
        // for (the source ends first) or, after a failure, none.
        const int before = doc.GetPageCount();
        const bool inserted = InsertPagesFromFile(doc, op.SourceFile, position - 1,
                                                  op.SourceFirstPage, op.SourcePageCount);
        const int gained = doc.GetPageCount() - before;
        if (gained > 0 && !InsertMarkersInIntArray(pageMap, position, gained)) {
          Report(list, messages, InvalidInsertion(op.TargetPage, op.SourceFile));
          return false;
        }
        if (!inserted) {
          Report(list, messages,
                 Format("An error occuring while inserting pages from %s", op.SourceFile));
          return false;
        }
      } else if (op.Kind == CPageOperation::Delete) {
        // Numbers beyond the document do no harm, since the loop below looks only at pages that
        // are in the map.
        for (int p = op.TargetPage; p < op.TargetPage + op.DeleteCount; ++p) toDelete.insert(p);
      }
    }
    // From the end, so that a deletion does not shift the positions still to be checked. Inserted
    // pages, marked -1, are never deleted.
    for (int j = static_cast<int>(pageMap.size()) - 1; j >= 0; --j) {
      const int initial = pageMap[static_cast<size_t>(j)];
      if (initial < 0 || toDelete.count(initial) == 0) continue;
      PDDocDeletePages(doc.HostDoc, j, j, nullptr, nullptr);
      pageMap.erase(pageMap.begin() + j);
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    CString text;
    GetHostErrorString(text);
    Report(list, messages, text);
    return false;
  }
  return true;
}

bool OverlayPageContent(CAcrobatDoc& doc, int targetPage, int sourcePage, ASFixed dx, ASFixed dy) {
  CAcrobatPage target;
  CAcrobatPage source;
  if (!doc.AcquirePage(target, targetPage) || !doc.AcquirePage(source, sourcePage)) return false;
  try {
    return target.OverlayPageContent(source, dx, dy);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CopyPageContentUnder(CAcrobatDoc& doc, const CAcrobatDoc& source, int targetPage,
                          int sourcePage) {
  CAcrobatPage target;
  CAcrobatPage from;
  if (!doc.AcquirePage(target, targetPage) || !source.AcquirePage(from, sourcePage)) return false;
  try {
    return AddUnder(target, from);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// AddUnder on a newly made page gives it the source page's whole content.
bool InsertPageCopy(CAcrobatDoc& doc, const CAcrobatDoc& source, int after, int sourcePage) {
  CAcrobatPage from;
  if (doc.HostDoc == nullptr || !source.AcquirePage(from, sourcePage)) return false;
  try {
    ASFixedRect media{};
    from.GetMediaBox(media);
    CAcrobatPage page;
    if (!CreatePage(doc, page, after, media)) return false;
    return AddUnder(page, from);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Does nothing when the document has no monitor or the monitor has no function for the value, so
// callers need not test first.
void StepProgress(CAcrobatDoc& doc, int value) {
  if (doc.ProgressMonitor != nullptr && doc.ProgressMonitor->setCurrValue != nullptr)
    SetProgressValue(doc.ProgressMonitor, value, doc.ProgressClientData);
}

void NotifyMessage(const CAcrobatDoc& doc, const CStringW& text) {
  if (doc.MessageCallback != nullptr) doc.MessageCallback(text, doc.MessageClientData);
}

// The text is taken as UTF-8 and goes through the wide overload, where it is dropped if no
// callback is set.
void NotifyMessage(const CAcrobatDoc& doc, const CString& text) {
  NotifyMessage(doc, qs::platform::Utf8ToUtf16(text));
}
