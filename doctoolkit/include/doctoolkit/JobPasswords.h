#pragma once
// The two ways a job takes the open password of an output from its input document: the text
// inside an area of a page, or the first match of a regular expression over a span of pages.
// Both read the security settings and open the input file themselves, closing it on every
// path; on failure the password is empty.

#include <jobs/SecuritySettings.h>
#include <platform/Strings.h>

// The text of the page inside the settings' ExtractionArea (view coordinates, without the
// annotations' text), trimmed and reduced to letters, digits and white space. False when
// the area is empty or undefined (an edge at either extreme fixed value), when the file
// cannot be opened, the page does not exist, or nothing is left.
bool ExtractPasswordFromPage(const CSecuritySettings& settings, const CString& inputPath, int page,
                             CString& password);

// The first match of the settings' SearchRegex (case-insensitive, not whole words, anywhere
// on the page) from FirstPageToSearch to LastPageToSearch, each limited to the last page
// and taken as the last page when negative. False for an empty expression, a file that
// cannot be opened, or no match.
bool SearchPasswordInDocument(const CSecuritySettings& settings, const CString& inputPath,
                              CString& password);
