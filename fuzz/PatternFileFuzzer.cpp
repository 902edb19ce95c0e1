// The pattern file (Quillshade_REGEXP.TXT, resources/shipped/Patterns.txt): the input is a
// file of name=expression lines. It is read as the plug-in's start reads it; each expression
// is compiled and searched over a page's text on its own, and the text-pattern markup's
// composition of every built-in pattern is built from it and searched.
#include <cstdint>
#include <string>

#include <common/KeyValueFile.h>
#include <engine/PatternMatchingSettings.h>
#include <platform/Unicode.h>

#include "FuzzPlugIn.h"
#include "FuzzSupport.h"

namespace {

using qs::fuzz::Expect;

// A page's text as the searches see it: words joined by single blanks, lines by line feeds.
const CStringW kText = qs::platform::Utf8ToUtf16(
    "Jordan Whitcombe, SSN 123-45-6789, phone (555) 123-4567 or +44 20 7946 0958, e-mail "
    "jordan.whitcombe@example.com\nAcme Widgets Inc. 221B Baker Street NW PO Box 42 EIN "
    "12-3456789\n"
    "born 03/04/1975 [confidential] account 123456789012 \u00dcn\u00efc\u00f6d\u00e9 \U0001F600 "
    "end");

// Every match lies in the text, holds text, and is the text's own characters there.
void Search(const CRegularExpression& regex) {
  try {
    for (const CPatternMatch& match : FindPatternMatches(regex, kText)) {
      Expect(
          match.Start >= 0 && match.Length > 0 &&
              static_cast<size_t>(match.Start) + static_cast<size_t>(match.Length) <= kText.size(),
          "a pattern match lies outside the text searched or is empty");
      Expect(match.Text ==
                 kText.substr(static_cast<size_t>(match.Start), static_cast<size_t>(match.Length)),
             "a pattern match is not the text's own characters");
    }
  } catch (const HostError& e) {
    // An expression the engine gives up on (its match or depth limit) raises: a refusal.
    qs::fuzz::ExpectRefusal(e, "searching with a pattern");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qs::fuzz::EnsurePlugIn();
  const std::string path = qs::fuzz::WriteTempFile("patterns.txt", qs::fuzz::AsText(data, size));
  CMapStringToString patterns;
  if (!LoadKeyValueFile(patterns, path)) return 0;
  for (const auto& [name, expression] : patterns) {
    Expect(!name.empty(), "the pattern file gave an entry without a name");
    CRegularExpression regex;
    if (regex.CompileW(qs::platform::Utf8ToUtf16(expression))) Search(regex);
  }
  CPatternMatchingSettings settings;
  settings.MarkupSSN = settings.MarkupPhones = settings.MarkupEmails = true;
  settings.MarkupTextInBrackets = settings.MarkupAddress = settings.MarkupCompanyNames = true;
  settings.MarkupDates = settings.m_bMarkupAccountNumbers12digits = true;
  CRegularExpression all;
  CString error;
  if (BuildPatternExpression(settings, patterns, all, error)) Search(all);
  return 0;
}
