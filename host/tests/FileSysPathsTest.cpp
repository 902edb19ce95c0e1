// The host's path types, item properties, parent folders, folder creation and path texts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <platform/Unicode.h>
#include "as/Files.h"
#include "runtime/HostImpl.h"

namespace impl = qs::host::impl;
namespace fs = std::filesystem;

namespace file_sys_paths_test {

// Checks the host's path and item calls against real files and against plain path texts. Tests
// that need real items build them in a folder of their own under the system's temporary folder,
// which is emptied before the test and removed after it; the rest compare texts and need nothing
// on disk. Path names and texts got from the host are given back by hand, so helpers copy out what
// they need before the release. Refusals come as error codes from some calls and as HostError from
// others, and the tests pin down which.
class HostFileSysPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("qs-fsp-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed never reached TearDown, so its folder may still be there. Removing a
    // path that does not exist is no error.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // The native path of a new path name of the given type, the path name released.
  static std::string Made(const char* type, const void* spec, ASPathName relativeTo = nullptr) {
    // What `spec` points to depends on the type: a char string for Cstring and DIPath, an ASText
    // for ASTextPath. A refused spec raises here, before there is a path name to release.
    ASPathName path =
        impl::ASFileSysCreatePathName(nullptr, impl::ASAtomFromString(type), spec, relativeTo);
    // Copied before the release, because the path name must not be read after it.
    std::string native = path->path;
    impl::ASFileSysReleasePath(nullptr, path);
    return native;
  }

  static std::string TextOf(ASText text) {
    return qs::platform::Utf16ToUtf8(impl::ASTextGetUnicode(text));
  }

  fs::path dir_;
};

TEST_F(HostFileSysPaths, EveryPathTypeGivesTheNativePath) {
  EXPECT_EQ(Made("Cstring", "/tmp/a b/ä.pdf"), "/tmp/a b/ä.pdf");

  // The last character before the dot lies outside the 16-bit range: two units in UTF-16 and four
  // bytes in UTF-8, so a conversion unit by unit would fail here.
  ASText text = impl::ASTextFromUnicode(u"/tmp/Grüße/\u6587\U0001F600.pdf", kUTF16HostEndian);
  EXPECT_EQ(Made("ASTextPath", text), "/tmp/Grüße/\u6587\U0001F600.pdf");
  impl::ASTextDestroy(text);

  // The base is a file, and relative paths start from its folder, /data/docs. So
  // "../other/./x.pdf" becomes /data/other/x.pdf, and the four steps up of "../../../../x.pdf"
  // stop at the root after two.
  ASPathName base = qs::host::NewPathName("/data/docs/main.pdf");
  const struct {
    const char* diPath;
    // Null means no base: the path is still tidied, as "a/../b.pdf" to "b.pdf", but stays
    // relative.
    ASPathName relativeTo;
    std::string native;
  } cases[] = {
      {"/C/data/test.pdf", nullptr, "/C/data/test.pdf"},
      {"/C/data/test.pdf", base, "/C/data/test.pdf"},  // absolute: the base is not used
      {"annex.pdf", base, "/data/docs/annex.pdf"},
      {"../other/./x.pdf", base, "/data/other/x.pdf"},
      {"../../../../x.pdf", base, "/x.pdf"},
      {"sub//y.pdf", base, "/data/docs/sub/y.pdf"},
      {"annex.pdf", nullptr, "annex.pdf"},
      {"a/../b.pdf", nullptr, "b.pdf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Made("DIPath", c.diPath, c.relativeTo), c.native) << c.diPath;
  impl::ASFileSysReleasePath(nullptr, base);

  for (const char* type : {"Cstring", "ASTextPath", "DIPath"})
    EXPECT_THROW(Made(type, nullptr), HostError) << type;
  EXPECT_THROW(Made("DIPath", ""), HostError);
  EXPECT_THROW(Made("NoSuchType", "/x"), HostError);
}

TEST_F(HostFileSysPaths, OneFileSystemServesEveryPathType) {
  ASFileSys standard = impl::ASGetDefaultFileSys();
  EXPECT_EQ(impl::ASGetDefaultUnicodeFileSys(), standard);
  ASText text = impl::ASTextFromUnicode(u"/tmp/x", kUTF16HostEndian);
  EXPECT_EQ(impl::ASFileSysGetFileSysByPathName(impl::ASAtomFromString("ASTextPath"), text),
            standard);
  EXPECT_EQ(impl::ASFileSysGetFileSysByPathName(impl::ASAtomFromString("Cstring"), "/tmp/x"),
            standard);
  // An unknown type or a null path is answered with null here, whereas creating a path name from
  // the same input raises.
  EXPECT_EQ(impl::ASFileSysGetFileSysByPathName(impl::ASAtomFromString("URL"), "http://x/"),
            nullptr);
  EXPECT_EQ(impl::ASFileSysGetFileSysByPathName(impl::ASAtomFromString("ASTextPath"), nullptr),
            nullptr);
  impl::ASTextDestroy(text);
}

TEST_F(HostFileSysPaths, ItemPropertiesOfFilesFoldersAndMissingPaths) {
  const std::string file = PathOf(".hidden.bin");
  // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
  // file, so the five bytes are there for the stat.
  std::ofstream(file) << "12345";
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  std::tm local{};
  localtime_r(&info.st_mtime, &local);

  const auto props = [](const std::string& path, ASFileSysItemPropsRec& rec) {
    rec = ASFileSysItemPropsRec{};
    // The caller states the size of its record before the call; the host compares it with what it
    // is going to fill in.
    rec.size = sizeof rec;
    ASPathName name = qs::host::NewPathName(path);
    const ASErrorCode code = impl::ASFileSysGetItemProps(nullptr, name, &rec);
    impl::ASFileSysReleasePath(nullptr, name);
    return code;
  };

  ASFileSysItemPropsRec rec{};
  ASSERT_EQ(props(file, rec), 0u);
  EXPECT_TRUE(rec.isThere);
  EXPECT_EQ(rec.type, kASFileSysFile);
  EXPECT_EQ(rec.fileSize, 5u);
  EXPECT_TRUE(rec.isHidden);
  EXPECT_FALSE(rec.isReadOnly);
  ASSERT_TRUE(rec.modDateKnown);
  // The expected date is in local time. A std::tm counts years from 1900 and months from 0, so
  // tm_year 124 with tm_mon 0 is January 2024.
  EXPECT_EQ(rec.modDate.year, local.tm_year + 1900);
  EXPECT_EQ(rec.modDate.month, local.tm_mon + 1);
  EXPECT_EQ(rec.modDate.date, local.tm_mday);
  EXPECT_EQ(rec.modDate.hour, local.tm_hour);
  EXPECT_EQ(rec.modDate.minute, local.tm_min);
  EXPECT_EQ(rec.modDate.second, local.tm_sec);

  // The slash at the end must neither hide the folder nor make it look like a missing item.
  ASSERT_EQ(props(dir_.string() + "/", rec), 0u);
  EXPECT_TRUE(rec.isThere);
  EXPECT_EQ(rec.type, kASFileSysFolder);
  EXPECT_FALSE(rec.isHidden);

  EXPECT_EQ(props(PathOf("missing"), rec), kASErrFileNotFound);
  EXPECT_FALSE(rec.isThere);
  // The system tells a path below a plain file apart from a missing one, but both have to come
  // back as not found.
  EXPECT_EQ(props(file + "/under-a-file", rec), kASErrFileNotFound);

  ASPathName name = qs::host::NewPathName(file);
  rec = ASFileSysItemPropsRec{};
  rec.size = sizeof rec - 1;  // a record too small for what the host fills in
  EXPECT_EQ(impl::ASFileSysGetItemProps(nullptr, name, &rec), kASErrBadParameter);
  EXPECT_EQ(impl::ASFileSysGetItemProps(nullptr, name, nullptr), kASErrBadParameter);
  impl::ASFileSysReleasePath(nullptr, name);
}

TEST_F(HostFileSysPaths, ParentFolders) {
  // A slash at the end does not count as a level: the parent of "/a/b/" is "/a", not "/a/b". The
  // root, a bare name and an empty path have no parent.
  const struct {
    const char* path;
    const char* parent;  // null: none
  } cases[] = {
      {"/a/b/c.pdf", "/a/b"}, {"/a/b/", "/a"},    {"/a", "/"},   {"a/b", "a"},
      {"/", nullptr},         {"c.pdf", nullptr}, {"", nullptr},
  };
  for (const auto& c : cases) {
    ASPathName path = qs::host::NewPathName(c.path);
    ASPathName parent = impl::ASFileSysAcquireParent(nullptr, path);
    if (c.parent == nullptr) {
      EXPECT_EQ(parent, nullptr) << c.path;
    } else if (parent == nullptr) {
      // A failure is added rather than asserted, so the loop goes on to the releases below and
      // `parent` is not read while null.
      ADD_FAILURE() << "no parent of " << c.path;
    } else {
      EXPECT_EQ(parent->path, c.parent) << c.path;
    }
    // In the cases without a parent this passes null, which the release has to accept.
    impl::ASFileSysReleasePath(nullptr, parent);
    impl::ASFileSysReleasePath(nullptr, path);
  }
}

TEST_F(HostFileSysPaths, CreateFolderWithAndWithoutAncestors) {
  const auto create = [](const std::string& folder, bool ancestors) {
    ASPathName path = qs::host::NewPathName(folder);
    try {
      // Failures arrive as HostError, so the path name is released on both ways out and the error
      // is passed on to the test.
      impl::ASFileSysCreateFolder(nullptr, path, ancestors);
    } catch (...) {
      impl::ASFileSysReleasePath(nullptr, path);
      throw;
    }
    impl::ASFileSysReleasePath(nullptr, path);
  };
  create(PathOf("a/b/c"), true);
  EXPECT_TRUE(fs::is_directory(PathOf("a/b/c")));
  create(PathOf("a/b/c"), true);  // already there
  create(PathOf("a/b/c"), false);
  // The folder "a" exists since the first call, so only the last level has to be made.
  create(PathOf("a/d"), false);
  EXPECT_TRUE(fs::is_directory(PathOf("a/d")));

  try {
    create(PathOf("x/y"), false);
    ADD_FAILURE() << "a folder without its parent was made";
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), kASErrFileNotFound);
  }
  std::ofstream(PathOf("plain")) << "x";
  EXPECT_THROW(create(PathOf("plain/sub"), true), HostError);
  EXPECT_THROW(create(PathOf("plain"), false), HostError);  // a file in the way
}

TEST_F(HostFileSysPaths, TextsOfPathNames) {
  ASText text = impl::ASTextNew();
  ASPathName path = qs::host::NewPathName("/data/docs/sub/ä.pdf");
  // The same text object is handed to each call, which must replace its content and not append to
  // it.
  ASSERT_EQ(impl::ASFileSysGetPathAsASText(nullptr, path, text), 0u);
  EXPECT_EQ(TextOf(text), "/data/docs/sub/ä.pdf");
  ASSERT_EQ(impl::ASFileSysDisplayASTextFromPath(impl::ASGetDefaultFileSys(), path, nullptr, text),
            0u);
  EXPECT_EQ(TextOf(text), "/data/docs/sub/ä.pdf");
  ASPathName base = qs::host::NewPathName("/data/other/main.pdf");
  // With a base the display text is relative to the base's folder: from /data/other one step up is
  // /data, and from there docs/sub/ä.pdf.
  ASSERT_EQ(impl::ASFileSysDisplayASTextFromPath(nullptr, path, base, text), 0u);
  EXPECT_EQ(TextOf(text), "../docs/sub/ä.pdf");
  EXPECT_EQ(impl::ASFileSysGetPathAsASText(nullptr, nullptr, text), kASErrBadParameter);
  EXPECT_EQ(impl::ASFileSysDisplayASTextFromPath(nullptr, path, nullptr, nullptr),
            kASErrBadParameter);

  const std::string file = PathOf("f.txt");
  std::ofstream(file) << "x";
  ASPathName name = qs::host::NewPathName(file);
  ASFile opened = nullptr;
  ASSERT_EQ(impl::ASFileSysOpenFile(nullptr, name, kASFileModeRead, &opened), 0u);
  // This path name is held apart from the file: it is released in the loop below, after the file
  // has been closed.
  ASPathName back = impl::ASFileAcquirePathName(opened);
  EXPECT_EQ(back->path, file);
  EXPECT_EQ(impl::ASFileClose(opened), 0u);
  EXPECT_THROW(impl::ASFileAcquirePathName(nullptr), HostError);

  for (ASPathName p : {path, base, name, back}) impl::ASFileSysReleasePath(nullptr, p);
  impl::ASTextDestroy(text);
}

}  // namespace file_sys_paths_test
