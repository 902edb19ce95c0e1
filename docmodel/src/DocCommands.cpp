// Document scripts and the comment summary, run by the host on the document: the script
// runner and the summary are the host's own services (its script and summary calls), so
// they are called directly rather than through a command object.
#include <cstdint>
#include <cstdio>

#include <docmodel/AcrobatDoc.h>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/StringTable.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

using qs::platform::Utf8ToUtf16;

constexpr CAcrobatDoc::CommandStatus kDone = 0;
constexpr CAcrobatDoc::CommandStatus kFailed = 4;

}  // namespace

CAcrobatDoc::CommandStatus CAcrobatDoc::RunJavaScriptCommand(const CStringW& script) {
  if (HostDoc == nullptr) return kFailed;
  try {
    AFExecuteThisScript(HostDoc, qs::platform::Utf16ToUtf8(script).c_str(), nullptr);
    return kDone;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    AddMessage(CString(e.what()));
    return kFailed;
  }
}

CAcrobatDoc::CommandStatus CAcrobatDoc::RunJavaScriptCommand(const char* script) {
  const auto value = reinterpret_cast<std::uintptr_t>(script);
  if (value >= 1 && value <= 65535)
    return RunJavaScriptCommand(Utf8ToUtf16(LoadStringResource(static_cast<std::uint32_t>(value))));
  return RunJavaScriptCommand(Utf8ToUtf16(CString(script != nullptr ? script : "")));
}

CAcrobatDoc::CommandStatus CAcrobatDoc::SummarizeComments(const CStringW& outputPath,
                                                          bool /*showDialog*/, int startPage,
                                                          int endPage) {
  if (HostDoc == nullptr) return kFailed;
  try {
    AVDocSummarizeAnnots(HostDoc, qs::platform::Utf16ToUtf8(outputPath).c_str(), startPage, endPage,
                         nullptr);
    return kDone;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    AddMessage(CString(e.what()));
    return kFailed;
  }
}

bool CAcrobatDoc::ExecuteScript(const char* script) {
  if (script == nullptr || HostDoc == nullptr) return false;
  try {
    AFExecuteThisScript(HostDoc, script, nullptr);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    AddMessage(CString(e.what()));
    return false;
  }
}

bool CAcrobatDoc::ExecuteScriptW(const CStringW& script, CStringW& result) {
  result.clear();
  if (HostDoc == nullptr) return false;
  try {
    HostTextOwner text(ASTextNew());
    AFExecuteThisScript(HostDoc, qs::platform::Utf16ToUtf8(script).c_str(), text.get());
    result = HostTextToWide(text.get());
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    AddMessage(CString(e.what()));
    return false;
  }
}

bool CAcrobatDoc::SyncAnnotScan() { return ExecuteScript("this.syncAnnotScan();"); }

bool CAcrobatDoc::FlattenPagesByScript(int first, int last) {
  if (HostDoc == nullptr) return false;
  try {
    if (!IsPDDocAcroForm(HostDoc)) return true;
    if (RequestFormPermission(PDPermReqOprModify) != 0) return false;
    char script[64];
    std::snprintf(script, sizeof script, "this.flattenPages(%d,%d);", first, last);
    AFExecuteThisScript(HostDoc, script, nullptr);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    AddMessage(CString(e.what()));
    return false;
  }
}

bool CAcrobatDoc::FlattenAllPagesByScript() { return FlattenPagesByScript(0, GetPageCount() - 1); }
