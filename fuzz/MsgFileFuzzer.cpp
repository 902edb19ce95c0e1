// Outlook message files: the input is written to a file and read as the message reader reads
// one. A file is either refused with a reason or read; a message read gives its texts and is
// exported (body, RTF body, attachments, embedded messages) into a private folder.
#include <cstdint>
#include <string>
#include <vector>

#include <msgfiles/MSGFile.h>
#include <msgfiles/MSGOutputFileEntry.h>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qs::fuzz::ClearTempFolder();
  const std::string path = qs::fuzz::WriteTempFile("input.msg", qs::fuzz::AsText(data, size));
  CMSGFile message(true);
  CString error;
  if (!message.Open(CString(path), error)) {
    qs::fuzz::Expect(!error.empty(), "a message file was refused without a reason");
    return 0;
  }
  CStringW text;
  message.BuildHeader(text, false);
  message.BuildHeader(text, true);
  message.GetRecipientList(text, 1);
  message.GetAttachmentDigests(text);
  CMSGOutputFileEntry entry;
  std::vector<CString> messages;
  message.Export(CString(qs::fuzz::TempFolder() + "/out/"), entry, messages, true);
  qs::fuzz::ClearTempFolder();
  return 0;
}
