#pragma once
// What qshost's inspection commands do with a document's page content: "content" prints
// the content model of pages as JSON, "rewrite" parses and writes back the content of
// every page and saves the document in full.

#include <functional>
#include <string>

namespace qs::host::content {

// Writes the JSON of pages first..last (1-based, inclusive; 0 and 0 for all) of the
// document at `path`. Raises host errors (a document that cannot be opened, a page range
// outside the document).
std::string ContentJson(const std::string& path, const char* password, int first, int last);

// Writes the JSON of the words the host's word finder finds on pages first..last (as for
// ContentJson): per word its text, box, quadrilaterals, whether a blank follows and
// whether it ends its line, and the indexes of its characters in ContentJson's list.
std::string WordsJson(const std::string& path, const char* password, int first, int last);
// The same, handed to `write` piece by piece (a page at a time) as it is made.
void WriteWordsJson(const std::string& path, const char* password, int first, int last,
                    const std::function<void(const std::string&)>& write);

// Reads every page's content of `in`, sets it back and saves the document in full to `out`.
void RewriteDocument(const std::string& in, const std::string& out, const char* password);

}  // namespace qs::host::content
