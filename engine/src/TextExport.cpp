// Exporting the words of a document's pages into a text file.
#include <engine/TextExport.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/Progress.h>
#include <common/ReplacementFile.h>
#include <common/StringTable.h>
#include <docmodel/AcrobatDoc.h>
#include <engine/MarkupPageRange.h>
#include <engine/RedactingLog.h>
#include <engine/RedactingSettings.h>
#include <host/HostError.h>

namespace {

// Compares the files on disk first, so two spellings of one path, or a link and its target, count
// as the same. When the check fails, as for a file that does not exist yet, equivalent returns
// false through the error code and the plain text of the paths decides.
bool SameFile(const CString& a, const CString& b) {
  std::error_code error;
  if (std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error))
    return true;
  return a == b;
}

}  // namespace

// Swaps a .pdf ending in any letter case for the suffix and appends it to any other name:
// "/a/Plan.PDF" gives "/a/Plan_Export.txt", "/a/plan.doc" gives "/a/plan.doc_Export.txt".
CString DefaultExportFileName(const CString& documentPath) {
  const size_t slash = documentPath.find_last_of("/\\");
  const size_t nameStart = slash == CString::npos ? 0 : slash + 1;
  const size_t n = documentPath.size();
  // The last four characters must lie within the file name, which also keeps n - 4 from wrapping
  // round on a shorter path.
  if (n >= nameStart + 4) {
    CString extension = documentPath.substr(n - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".pdf") return documentPath.substr(0, n - 4) + "_Export.txt";
  }
  return documentPath + "_Export.txt";
}

// Called by the word finder for each word of a page. Returning true keeps the enumeration going,
// and the counts go back to ExportTextToFile through the context.
ASBool ExportPageWordCallback(PDWordFinder /*finder*/, PDWord word, ASInt32 /*pageNumber*/,
                              void* clientData) {
  auto* context = static_cast<CExportPageContext*>(clientData);
  if (context == nullptr || context->File == nullptr) return true;
  char buffer[512] = {};
  // The zeroed buffer and the size of one less keep a terminating zero in the last byte.
  PDWordGetString(word, buffer, sizeof buffer - 1);
  CString text = buffer;
  const PDWordAttr attributes = PDWordGetAttr(word);
  if (attributes & pdWordSpaceFollows) text += ' ';
  if (attributes & pdWordLastOnLine) {
    text += "\r\n";
    ++context->Lines;
  }
  std::fputs(text.c_str(), context->File);
  ++context->Words;
  return true;
}

bool ExportTextToFile(CRedactingSettings& settings, CAcrobatDoc& document) {
  if (document.HostDoc == nullptr) return false;
  CString documentPath;
  document.GetFilePath(documentPath);
  // The default name is stored in the settings, so a later export with the same settings reuses
  // it, even for another document, unless it is cleared.
  if (settings.ExportToTextFilename.empty())
    settings.ExportToTextFilename = DefaultExportFileName(documentPath);
  const CString& fileName = settings.ExportToTextFilename;
  settings.Log.Begin(document, LoadStringResource(3221), settings);
  settings.LogLine(LoadStringFilled(3222, {fileName}));

  // Written beside the file and renamed over it when complete, never through a link (a name
  // beside the document is anyone's to plant). The document's own file is never the target.
  CReplacementFile out;
  std::FILE* file = nullptr;
  if (!SameFile(fileName, documentPath) && out.Open(fileName, false, false)) {
    // The stream gets its own descriptor, so fclose leaves the one held by the replacement file
    // open for Commit.
    const int fd = dup(out.Fd());
    if (fd >= 0 && (file = fdopen(fd, "w")) == nullptr) close(fd);
  }
  if (file == nullptr) {
    settings.LogLine(LoadStringResource(3223));
    WriteOperationLog(settings, document);
    return false;
  }

  ASProgressMonitor monitor = document.GetProgressMonitor();
  void* monitorData = document.ProgressClientData;
  CProgressOperation progress;
  bool result = true;
  CMarkupPageRange range;
  if (!range.Begin(settings, document.HostDoc)) {
    std::fclose(file);
    return false;
  }

  PDWordFinder finder = nullptr;
  try {
    finder = PDDocCreateWordFinder(document.HostDoc, pdWordFinderLatestAlgVersion,
                                   static_cast<PDWordFinderFlags>(settings.SortOrder), nullptr);
    const int count = range.ProgressCount();
    progress.Begin(monitor, monitorData, count, LoadStringResource(3224));
    CExportPageContext context;
    context.Settings = &settings;
    context.File = file;
    for (int i = range.First; i <= range.Last; ++i) {
      // Progress moves on every fourth page index, counted from the start of the range: with First
      // at 2, index 4 shows 3.
      if (i % 4 == 0) {
        const int value = i - range.First + 1;
        progress.SetValue(value);
        progress.SetText(LoadStringFilled(3225, {value, count}));
      }
      if (!range.Includes(i)) continue;
      // The counts are per page, since the closing line and the log entry report this page alone.
      context.Lines = context.Words = 0;
      std::fprintf(file, "\r\n------------------------ %s %d------------------------\r\n",
                   LoadStringResource(3226).c_str(), i + 1);
      PDWordFinderEnumWords(finder, i, ExportPageWordCallback, &context);
      std::fprintf(file, "\r\n---------- %s %d : %2d ------------\r\n",
                   LoadStringResource(3227).c_str(), i + 1, context.Words);
      settings.LogLine(LoadStringFilled(3228, {i + 1, context.Lines, context.Words}));
      ++settings.Log.PagesProcessed;
    }
  } catch (const HostError& e) {
    // Out of memory and cancel go on to the caller, past the cleanup below, so everything is
    // released here and nothing is committed. Other host errors only make the result false.
    if (IsOutOfMemoryOrCancel(e.Code())) {
      if (finder != nullptr) PDWordFinderDestroy(finder);
      std::fclose(file);
      progress.End();
      throw;
    }
    result = false;
  }
  if (finder != nullptr) {
    try {
      PDWordFinderDestroy(finder);
    } catch (const HostError& e) {
      RethrowIfFatal(e);
    }
  }
  // Closing writes out what the stream still buffers, so it has to come before Commit; if that
  // fails, the incomplete text does not replace the target.
  if (std::fclose(file) != 0) result = false;
  if (result && !out.Commit()) result = false;
  PDDocSetFlags(document.HostDoc, PDDocNeedsSave);
  progress.End();
  WriteOperationLog(settings, document);
  return result;
}
