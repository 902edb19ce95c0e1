// Merging input files into the held document (see doctoolkit/DocumentMerge.h).
#include <doctoolkit/DocumentMerge.h>

#include <algorithm>
#include <string>
#include <vector>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/BookmarkTree.h>
#include <bookmarks/PaperSizes.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/Progress.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/FlattenForm.h>
#include <doctoolkit/FormFieldRenames.h>
#include <doctoolkit/InsertPosition.h>
#include <doctoolkit/PageArrangement.h>
#include <doctoolkit/PageCopying.h>
#include <doctoolkit/PageUtilities.h>
#include <doctoolkit/TextStamps.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

namespace {

// The pages one insert of the input takes in collated mode. A record that asks for none
// (the new record's 0) takes one, as its insert count already does: a period of nothing
// would never move the interleaving on.
int PagesPerInsert(const CMergeInputOptions& input) { return std::max(input.NumPagesPerInsert, 1); }

void ShowProgressText(ASProgressMonitor monitor, void* data, const CString& text) {
  if (monitor == nullptr || monitor->setText == nullptr) return;
  const HostTextOwner shown(MakeHostText(text));
  monitor->setText(shown.get(), data);
}

// The merge's operation on the progress monitor. It is ended only when it runs on the
// host's default monitor; a monitor of the document's own is its owner's to end.
class MergeProgress {
 public:
  MergeProgress(CAcrobatDoc& doc, int duration) {
    endAtFinish_ = doc.ProgressMonitor == nullptr;
    monitor_ = doc.GetProgressMonitor();
    data_ = doc.ProgressClientData;
    if (monitor_ == nullptr) return;
    if (monitor_->beginOperation != nullptr) monitor_->beginOperation(data_);
    if (monitor_->setDuration != nullptr) monitor_->setDuration(duration, data_);
    ShowProgressText(monitor_, data_, "Merging documents...");
  }
  ~MergeProgress() {
    try {
      Finish();
    } catch (const HostError&) {
    }
  }
  MergeProgress(const MergeProgress&) = delete;
  MergeProgress& operator=(const MergeProgress&) = delete;

  void Finish() {
    const ASProgressMonitor monitor = monitor_;
    monitor_ = nullptr;
    if (endAtFinish_ && monitor != nullptr && monitor->endOperation != nullptr)
      monitor->endOperation(data_);
  }
  ASProgressMonitor Monitor() const { return monitor_; }
  void* Data() const { return data_; }

 private:
  ASProgressMonitor monitor_ = nullptr;
  void* data_ = nullptr;
  bool endAtFinish_ = false;
};

// The view of the inputs' bookmarks.
void ViewOfFitType(int fitType, ASAtom& fit, ASFixed& zoom) {
  zoom = 0;
  switch (fitType) {
    case 1:
      fit = ASAtomFromString("Fit");
      break;
    case 2:
      fit = ASAtomFromString("FitH");
      break;
    case 3:
      fit = ASAtomFromString("FitBH");
      break;
    case 4:
      fit = ASAtomFromString("XYZ");
      zoom = kFixedOne;
      break;
    default:
      fit = ASAtomFromString("XYZ");
      break;
  }
}

// The folder part of the input's path below its base folder, with backslashes between the
// levels as bookmark paths take them (a path of this system may use "/"); empty when the
// path is not longer than the base folder.
CStringW RelativeFolderPath(const CMergeInputOptions& input) {
  const CStringW& path = input.InputDocument;
  const size_t skip = input.BaseFolder.size();
  const CStringW relative = path.size() > skip ? path.substr(skip) : CStringW();
  const size_t name = GetFileName(path).size();
  CStringW folder =
      relative.size() > name ? relative.substr(0, relative.size() - name) : CStringW();
  std::replace(folder.begin(), folder.end(), u'/', u'\\');
  return folder;
}

// Per-input settings of the whole merge.
struct MergeOptions {
  bool collated = false;
  bool padToEven = false;
  bool repeatPages = false;
  int fitType = 0;
  bool flattenForms = false;
  bool renameFormFields = false;
  int maxInserts = 0;
};

// The bookmark the input's bookmarks go under: the root, descended `indent` times into the
// last child while there is one.
PDBookmark IndentedParent(CAcrobatDoc& doc, int indent) {
  PDBookmark parent = doc.GetRootBookmark();
  for (int k = 0; k < indent; ++k) {
    if (!PDBookmarkHasChildren(parent)) break;
    const PDBookmark last = PDBookmarkGetLastChild(parent);
    if (!IsBookmarkValid(last)) break;
    parent = last;
  }
  return parent;
}

// The input's own bookmark to target page `page` below the parent; the parent for its
// transferred bookmarks.
PDBookmark AddInputBookmark(CAcrobatDoc& doc, const CMergeInputOptions& input, PDBookmark parent,
                            int page, int fitType) {
  ASAtom fit = ASAtomNull;
  ASFixed zoom = 0;
  ViewOfFitType(fitType, fit, zoom);
  ASFixedRect crop{};
  {
    CAcrobatPage target;
    if (doc.AcquirePage(target, page)) target.GetCropBox(crop);
  }
  CAcrobatAction action;
  action.CreateGoTo(doc.HostDoc, page, fit, crop, zoom);
  PDAction hostAction = action.HostAction;

  PDBookmark bookmark = parent;
  const bool nested = input.HierarchicalFolderBookmarks && !input.BaseFolder.empty();
  if (!nested) {
    if (input.UseLastBookmarkParent && PDBookmarkHasChildren(parent))
      parent = PDBookmarkGetLastChild(parent);
    PDBookmark added = NullBookmark();
    if (!AddNewChildBookmark(parent, "", added)) return parent;
    SetBookmarkTitleW(added, input.BookmarkTitle);
    SetBookmarkAction(added, hostAction);
    bookmark = added;
  } else {
    const CStringW path = RelativeFolderPath(input) + input.BookmarkTitle;
    bookmark =
        input.PointFolderBookmarkToFirstFile
            ? FindOrCreateBookmarkByPath(parent, path, SetActionOnPathBookmarkProc, &hostAction)
            : FindOrCreateBookmarkByPathLevels(parent, path, SetActionOnLastPathBookmarkProc,
                                               &hostAction);
  }
  if (IsBookmarkValid(bookmark)) PDBookmarkSetOpen(bookmark, false);
  return bookmark;
}

// The pages of the block pos + 1 .. pos + count that the input's page subset or Nth-page
// filter leaves out, in ascending order.
std::vector<int> PagesLeftOut(const CMergeInputOptions& input, int pos, int count) {
  std::vector<int> pages;
  if (input.PageSubset == 1 || input.PageSubset == 2) {
    const int skip = input.PageSubset == 1 ? (input.StartPage + 1) % 2 : input.StartPage % 2;
    for (int p = pos + 1 + skip; p <= pos + count; p += 2) pages.push_back(p);
  } else if (input.NthPageFilter >= 2) {
    for (int k = 0; k < count; ++k)
      if (k % input.NthPageFilter != 0) pages.push_back(pos + 1 + k);
  }
  return pages;
}

// Steps of one opened input: the cover page, forms, the pages, links, bookmarks, the subset
// and the order. Returns the pages of the block now in the document behind `pos` (which
// moves past a cover page). A host error is recorded and the input left as it stands.
int InsertInputBlock(CAcrobatDoc& doc, CAcrobatDoc& input, int index, CMergeInputOptions& record,
                     int& pos, const MergeOptions& options) {
  int offset = pos - record.StartPage + 1;
  int count = record.LastPage - record.StartPage + 1;
  bool inserted = false;
  try {
    if (record.InsertCoverPage) {
      ASFixedRect letter{};
      GetPaperSizeRect(kPaperSizeLetter, letter);
      bool created = false;
      {
        CAcrobatPage cover;
        created = CreatePage(doc, cover, pos, letter);
      }
      if (created) {
        ++pos;
        ++offset;
        StampTextOnPages(doc, false, pos, record.CoverPageText, 12, 0, 0, 1.0F, false);
        if (record.AddBarcode) {
          CAcrobatPage cover;
          if (doc.AcquirePage(cover, pos)) record.Barcode.Draw(cover);
        }
      }
    }

    if (options.flattenForms) {
      FlattenForm(input);
    } else if (options.renameFormFields) {
      NotifyMessage(doc, CString("Renaming form fields..."));
      RenameFormFields(input, "doc" + std::to_string(index) + "_", "");
    }

    if (!InsertPages(doc, input, pos, record.StartPage, count)) {
      const CString text = "Cannot insert pages from " + Utf16ToUtf8(record.InputDocument);
      doc.AddMessage(text);
      throw HostError(kASErrGeneral, text);
    }
    inserted = true;

    CPageRangeSelection selection;
    selection.PageSelection = CPageRangeSelection::kSelectRange;
    selection.FirstPage = record.StartPage;
    selection.LastPage = record.LastPage;
    CopyLinksWithOffset(doc, input, selection, offset);

    PDBookmark parent = IndentedParent(doc, record.Indent);
    if (!record.BookmarkTitle.empty())
      parent = AddInputBookmark(doc, record, parent, pos + 1, options.fitType);
    if (record.TransferBookmarks && input.HasBookmarks()) {
      NotifyMessage(doc, CString("Transfering bookmarks..."));
      TransferBookmarks(doc, input, parent, offset, record);
      PDBookmarkSetOpen(parent, false);
    }

    const std::vector<int> leftOut = PagesLeftOut(record, pos, count);
    for (auto page = leftOut.rbegin(); page != leftOut.rend(); ++page)
      if (DeletePageRange(doc, *page, *page)) --count;

    if (count > 0 && record.ReversePageOrder) ReversePages(doc, pos + 1, pos + count);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    doc.AddMessage(HostErrorText(e));
    // The next input goes behind what this one really added: nothing when its pages never
    // went in.
    if (!inserted) count = 0;
  }
  return std::max(count, 0);
}

// The blank page that evens an odd block, of the size of the input's last page taken.
bool PadBlock(CAcrobatDoc& doc, CAcrobatDoc& input, const CMergeInputOptions& record, int after) {
  ASFixedRect media{};
  {
    CAcrobatPage last;
    if (!input.AcquirePage(last, record.LastPage) || !last.GetMediaBox(media)) return false;
  }
  CAcrobatPage blank;
  return CreatePage(doc, blank, after, media);
}

// Raises the user's cancel with its messages.
[[noreturn]] void RaiseCancel(CAcrobatDoc& doc) {
  const ASErrorCode canceled = ProcessingCanceledError();
  doc.AddMessage(CString("Processing canceled by the user"));
  NotifyMessage(doc, CString("---------------------Processing canceled by the user"
                             "-------------------------"));
  ASRaise(canceled);
  throw HostError(canceled);  // ASRaise does not return
}

}  // namespace

bool OpenMergeInput(CAcrobatDoc& doc, CAcrobatDoc& input, int index,
                    std::vector<CMergeInputOptions>& inputs, int& inserts) {
  inserts = 0;
  if (index < 0 || static_cast<size_t>(index) >= inputs.size()) return false;
  CMergeInputOptions& record = inputs[static_cast<size_t>(index)];
  const CString path = Utf16ToUtf8(record.InputDocument);
  if (!input.Open(record.InputDocument)) {
    doc.AddMessage("Cannot open input file: " + path);
    return false;
  }
  if (input.RequestPagePermission(PDPermReqOprExtract) != 0) {
    doc.AddMessage("Security settings does not allow page extraction for " + path);
    return false;
  }
  record.TotalPages = input.GetPageCount();
  record.CurrentPage = record.StartPage >= 0 ? record.StartPage : 0;
  const auto resolve = [&](const CStringW& expression, std::int32_t& page) {
    if (expression.empty()) return true;
    int resolved = -1;
    const CString text = Utf16ToUtf8(expression);
    if (!ParseInsertPosition(input, text, resolved)) {
      doc.AddMessage("Invalid page anchor reference in " + path + " (" + text + ")");
      return false;
    }
    page = std::min(resolved, record.TotalPages - 1);
    return true;
  };
  if (!resolve(record.StartPageExpression, record.StartPage)) return false;
  if (!resolve(record.LastPageExpression, record.LastPage)) return false;
  if (record.LastPage < 0) record.LastPage = record.TotalPages - 1;
  if (record.NumPagesPerInsert < 0) record.NumPagesPerInsert = record.TotalPages;
  record.LastPage = std::min(record.LastPage, record.TotalPages - 1);
  if (record.LastPage < record.StartPage || record.StartPage < 0) return false;

  int count = record.LastPage - record.StartPage + 1;
  if (record.PageSubset != 0) count = std::max(count / 2, 1);
  if (record.NthPageFilter >= 2) count = std::max(count / record.NthPageFilter, 1);
  inserts = count / std::max(record.NumPagesPerInsert, 1);
  return true;
}

int PrepareMergeInputs(CAcrobatDoc& doc, std::vector<CMergeInputOptions>& inputs,
                       ASProgressMonitor monitor, void* monitorData) {
  int largest = 0;
  CAcrobatDoc input(false);
  for (size_t i = 0; i < inputs.size(); ++i) {
    ShowProgressText(monitor, monitorData, "Preparing documents...");
    SetProgressValue(monitor, static_cast<ASInt32>(i), monitorData);
    int inserts = 0;
    if (OpenMergeInput(doc, input, static_cast<int>(i), inputs, inserts)) {
      inputs[i].InsertCount = inserts;
      largest = std::max(largest, inserts);
    }
    input.Close();
  }
  return largest;
}

bool InterleavePages(CAcrobatDoc& doc, int insertPosition, int period, int first, int last,
                     int perInsert) {
  period = std::max(period, 1);
  perInsert = std::max(perInsert, 1);
  int after = insertPosition + period;
  int page = first;
  while (after + 1 < page && page <= last) {
    for (int moved = 0; moved < perInsert && page <= last && after + 1 < page; ++moved) {
      MovePage(doc, after, page);
      ++page;
      ++after;
    }
    after += period;
  }
  return true;
}

bool MergeDocuments(CAcrobatDoc& doc, int mode, int insertPosition,
                    std::vector<CMergeInputOptions>& inputs, bool padToEven, bool repeatPages,
                    int fitType, bool flattenForms, bool renameFormFields) {
  doc.Messages.clear();
  const int inputCount = static_cast<int>(inputs.size());
  MergeProgress progress(doc, inputCount);
  MergeOptions options;
  options.collated = mode == kMergeCollated;
  options.padToEven = padToEven;
  options.repeatPages = repeatPages;
  options.fitType = fitType;
  options.flattenForms = flattenForms;
  options.renameFormFields = renameFormFields;

  return RunGuardedPass(
      [&] {
        void* cancelData = nullptr;
        const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
        if (options.collated && repeatPages)
          options.maxInserts = PrepareMergeInputs(doc, inputs, progress.Monitor(), progress.Data());
        int pos = insertPosition;
        NotifyMessage(doc, "Merging " + std::to_string(inputCount) + " documents.");

        // Where each input's block ends in the document (where the one before ended when it
        // added nothing): the interleaving works on these, not on StopPage, which an input
        // that adds nothing leaves as it was.
        std::vector<int> stops;
        std::vector<bool> added;
        for (int i = 0; i < inputCount; ++i) {
          CMergeInputOptions& record = inputs[static_cast<size_t>(i)];
          SetProgressValue(progress.Monitor(), i, progress.Data());
          const int before = pos;
          CAcrobatDoc input(false);
          int inserts = 0;
          if (OpenMergeInput(doc, input, i, inputs, inserts)) {
            if (cancel != nullptr && cancel(cancelData)) RaiseCancel(doc);
            NotifyMessage(
                doc, u"File " + Utf8ToUtf16(std::to_string(i + 1)) + u": " + record.InputDocument);
            const int count = InsertInputBlock(doc, input, i, record, pos, options);
            if (count > 0) {
              int total = count;
              if (padToEven && total % 2 == 1 && PadBlock(doc, input, record, pos + total)) ++total;
              if (options.collated && repeatPages) {
                const int extra = options.maxInserts * PagesPerInsert(record) - total;
                for (int k = 0; k < extra; ++k)
                  DuplicatePage(doc, pos + total + k, pos + 1 + k % total);
                total += std::max(extra, 0);
              }
              pos += total;
              record.StopPage = pos;
            }
          }
          stops.push_back(pos);
          added.push_back(pos > before);
        }

        if (options.collated && inputCount >= 2) {
          int period = added[0] ? PagesPerInsert(inputs[0]) : 0;
          for (int i = 1; i < inputCount; ++i) {
            ShowProgressText(progress.Monitor(), progress.Data(), "Arranging pages...");
            StepProgress(doc, i + 1);
            const CMergeInputOptions& record = inputs[static_cast<size_t>(i)];
            InterleavePages(doc, insertPosition, period, stops[static_cast<size_t>(i) - 1] + 1,
                            stops[static_cast<size_t>(i)], PagesPerInsert(record));
            if (added[static_cast<size_t>(i)]) period += PagesPerInsert(record);
          }
        }
      },
      [&] { progress.Finish(); }, [&](const HostError& e) { doc.AddMessage(HostErrorText(e)); });
}
