#pragma once
// Shared helpers of the document-model tests: the fixture files and documents opened from
// them through the host's own calls.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <host/HostCalls.h>
#include <host/HostTestHooks.h>
#include <testsupport/PlugInFixture.h>

namespace qs::test {

// navigation.pdf (made by make_navigation_pdf.py): ten pages labelled i to iv and 1 to 6,
// a nested outline, named destinations, a form, the identifier <0AFF01>; page 10 has
// /Rotate 90.
inline std::string NavigationPdf() {
  return std::string(QS_DOCMODEL_TEST_DATA) + "/navigation.pdf";
}

// A fixture of the host's content-model tests (host/tests/data/content).
inline std::string HostContentFixture(const std::string& name) {
  return std::filesystem::weakly_canonical(std::string(QS_DOCMODEL_TEST_DATA) +
                                           "/../../../host/tests/data/content/" + name)
      .string();
}

// A document opened by the host (one reference, the caller's).
inline PDDoc OpenHostDoc(const std::string& path) {
  ASPathName name = ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"),
                                            path.c_str(), nullptr);
  PDDoc doc = PDDocOpen(name, ASGetDefaultFileSys(), nullptr, true);
  ASFileSysReleasePath(ASGetDefaultFileSys(), name);
  return doc;
}

// The host's reference count of a document.
inline ASUns32 DocRefs(PDDoc doc) { return qs::host::HostDocReferenceCount(doc); }

inline constexpr ASFixed Fixed(double points) { return static_cast<ASFixed>(points * 65536.0); }

}  // namespace qs::test
