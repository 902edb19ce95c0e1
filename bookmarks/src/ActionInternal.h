#pragma once
// Helpers shared by the action object's source files.

#include <cstdarg>

#include <bookmarks/AcrobatAction.h>
#include <common/HostValues.h>
#include <platform/Strings.h>

namespace qs::action {

using ::Atom;
bool IsSubtype(const CAcrobatAction& action, const char* subtype);

CString TrimA(const CString& text);
CStringW TrimW(const CStringW& text);
CStringW TrimRightW(const CStringW& text);
// ASCII letters lower-cased.
CStringW LowerW(CStringW text);
CString LowerA(CString text);
CStringW Wide(const CString& utf8);
CString Narrow(const CStringW& utf16);
// printf into UTF-16 (arguments are narrow UTF-8).
CStringW FormatW(const char* format, ...) __attribute__((format(printf, 1, 2)));
using ::FixedToDouble;
ASFixed DoubleToFixed(double value);
// The text of an atom; empty for the null atom.
CString AtomText(ASAtom atom);

// The path of the document's file, acquired (the caller releases it with
// ASFileSysReleasePath); null for a document without a file. Guarded.
ASPathName AcquireDocFilePath(PDDoc doc);

// A URI that names its scheme ("http:", "mailto:", ...) and so needs no base.
bool HasUriScheme(const CStringW& uri);

}  // namespace qs::action
