// Markup templates: the input is a template file (".qmt"). Its header is read as the
// template command reads it, and a template that reads is applied to a seven-page document,
// which is then saved; the saved file must open again.
#include <cstdint>
#include <filesystem>
#include <string>

#include <docmodel/AcrobatDoc.h>
#include <engine/MarkupTemplate.h>
#include <engine/RedactingSettings.h>

#include "FuzzPlugIn.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qs::fuzz::EnsurePlugIn();
  qs::fuzz::ClearTempFolder();
  const std::string path = qs::fuzz::WriteTempFile("template.qmt", qs::fuzz::AsText(data, size));
  CMarkupTemplateInfo info;
  try {
    if (!ReadMarkupTemplateInfo(info, path)) return 0;
  } catch (const HostError& e) {
    qs::fuzz::ExpectRefusal(e, "reading the template's header");
    return 0;
  }
  info.Path = path;

  const std::string document = qs::fuzz::TempFolder() + "/pages-7.pdf";
  std::filesystem::copy_file(qs::fuzz::SourcePath("engine/tests/data/pages-7.pdf"), document);
  CAcrobatDoc doc(false);
  qs::fuzz::Expect(doc.Open(CString(document)), "the seven-page document does not open");
  CRedactingSettings settings;
  settings.SaveLogFile = false;
  int created = 0, pages = 0, templatePages = 0;
  try {
    ApplyMarkupTemplate(settings, doc, info, created, pages, templatePages);
  } catch (const HostError& e) {
    qs::fuzz::ExpectRefusal(e, "applying the template");
    return 0;
  }
  // What the template made is part of a document that saves and opens again.
  const std::string saved = qs::fuzz::TempFolder() + "/marked.pdf";
  qs::fuzz::Expect(doc.SaveAs(CString(saved)), "the marked document cannot be saved");
  doc.Close();
  CAcrobatDoc reopened(false);
  qs::fuzz::Expect(reopened.Open(CString(saved)), "the marked document does not open again");
  return 0;
}
