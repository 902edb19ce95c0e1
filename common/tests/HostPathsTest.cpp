// Host file-system paths through the real host tables: path names and their texts, item
// properties and folder tests, modification dates, temporary paths, parent folders and
// embedded-file streams saved into a PDF.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include <common/Filename.h>
#include <common/HostPaths.h>
#include <host/HostTestHooks.h>
#include <platform/Unicode.h>

#include "HostPathTestSupport.h"

namespace host_paths_test {

namespace fs = std::filesystem;
using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

// Puts paths, dates and file contents through the host's file system and compares the results with
// real files in a temporary folder made for each test. Paths start as UTF-8 text; wide functions
// get them converted to UTF-16, and their results are converted back for comparison. Path names
// obtained from the host have to be released, which Shown does for the names it is given. Some
// tests switch the host version, so tear-down resets the host's settings. The last test saves
// streams into a PDF and checks them after reopening it.
class HostPathsTest : public qs::test::HostPathTest {
 protected:
  void TearDown() override {
    qs::host::ResetAppSettings();
    HostPathTest::TearDown();
  }

  // The host's display string of a path name, which is released.
  static std::string Shown(ASPathName path) {
    // The host allocates this text, so it is copied before ASfree. The path name is used up here
    // and must not be touched by the caller afterwards.
    char* text = ASFileSysDisplayStringFromPath(nullptr, path);
    std::string shown = text;
    ASfree(text);
    ASFileSysReleasePath(nullptr, path);
    return shown;
  }

  // Sets a file's modification time to the local time given.
  static void SetModTime(const std::string& path, int year, int month, int day, int hour,
                         int minute, int second) {
    std::tm local{};
    // tm counts years from 1900 and months from 0, so May 2020 becomes 120 and 4.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime work out daylight saving; 0 would claim standard time and could move a summer
    // time by an hour.
    local.tm_isdst = -1;
    const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
};

TEST_F(HostPathsTest, LongPathsStayWhole) {
  // Linux paths of 260 characters and more are ordinary: the host gets them as they are.
  for (size_t length : {259u, 260u, 1000u}) {
    // "/tmp/" takes 5 characters, so 259 gives 254 letters. No such file is made: a path name can
    // be had without one.
    const std::string path = "/tmp/" + std::string(length - 5, 'p');
    ASSERT_EQ(path.size(), length);
    ASPathName name = AcquireHostPath(Utf8ToUtf16(path));
    ASSERT_NE(name, nullptr) << length;
    EXPECT_EQ(Shown(name), path);
  }

  // A real folder deeper than 260 characters answers like any other.
  std::string deep = Path();
  while (deep.size() < 400) deep += "/" + std::string(60, 'd');
  // Each round added 61 characters, a slash and a 60-letter name, because a single name may not
  // exceed 255 bytes on usual Linux file systems while the whole path may.
  fs::create_directories(deep);
  Write(deep.substr(Path().size() + 1) + "/f.txt", "x");
  EXPECT_TRUE(HostFolderExistsW(Utf8ToUtf16(deep)));
  EXPECT_TRUE(HostFolderExists(deep));
  ASFileSysItemPropsRec props{};
  EXPECT_TRUE(GetHostItemPropsW(Utf8ToUtf16(deep + "/f.txt").c_str(), &props));
  EXPECT_EQ(props.type, kASFileSysFile);
  EXPECT_EQ(props.fileSize, 1u);
}

TEST_F(HostPathsTest, PathNamesBeforeAndFromViewerVersion8) {
  const std::string path = Path("Grüße \u6587.pdf");
  for (ASInt16 major : {6, 7, 8, 9}) {
    qs::host::SetHostVersion(major, 0);
    EXPECT_EQ(GetHostFileSys(), major < 8 ? ASGetDefaultFileSys() : ASGetDefaultUnicodeFileSys());
    ASFileSys fileSys = nullptr;
    ASPathName name = AcquireHostPathWithFileSys(Utf8ToUtf16(path), fileSys);
    // The file system handed back stays the default one for versions 8 and 9 too, although
    // GetHostFileSys answers the Unicode one there.
    EXPECT_EQ(fileSys, ASGetDefaultFileSys());
    EXPECT_EQ(Shown(name), path) << major;
    fileSys = nullptr;
    name = AcquireHostPathWithFileSysA(path, fileSys);
    EXPECT_NE(fileSys, nullptr);
    EXPECT_EQ(Shown(name), path) << major;
  }
  EXPECT_EQ(Shown(AcquireHostPathEx(u"/a/b.pdf", nullptr)), "/a/b.pdf");

  CStringW text = u"stale";
  ASPathName name = AcquireHostPath(Utf8ToUtf16(path));
  EXPECT_TRUE(GetHostPathNameText(name, text));
  EXPECT_EQ(Utf16ToUtf8(text), path);
  ASFileSysReleasePath(nullptr, name);
  // A null name also empties the text, which still held the path from the call above.
  EXPECT_FALSE(GetHostPathNameText(nullptr, text));
  EXPECT_EQ(text, u"");
}

TEST_F(HostPathsTest, FolderTestsAndItemProperties) {
  Write("dir/file.txt", "12345");
  // A trailing slash makes no difference, and a path that runs through a file is answered with
  // false like a missing one.
  const struct {
    std::string path;
    bool folder;
  } cases[] = {
      {Path("dir"), true},
      {Path("dir/"), true},
      {Path("dir/file.txt"), false},
      {Path("missing"), false},
      {Path("dir/file.txt/under"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostFolderExists(c.path), c.folder) << c.path;
    EXPECT_EQ(HostFolderExistsW(Utf8ToUtf16(c.path)), c.folder) << c.path;
    EXPECT_EQ(CFilename(c.path).IsFolder(), c.folder) << c.path;
  }
  EXPECT_FALSE(CFilename("").IsFolder());

  ASFileSysItemPropsRec props{};
  EXPECT_FALSE(GetHostItemProps(nullptr, &props));
  EXPECT_FALSE(GetHostItemProps(Path("dir").c_str(), nullptr));
  EXPECT_FALSE(GetHostItemPropsW(nullptr, &props));
  ASSERT_TRUE(GetHostItemProps(Path("dir/file.txt").c_str(), &props));
  EXPECT_EQ(props.size, sizeof props);
  EXPECT_TRUE(props.isThere);
  EXPECT_EQ(props.fileSize, 5u);
  EXPECT_TRUE(props.modDateKnown);
  EXPECT_FALSE(GetHostItemProps(Path("missing").c_str(), &props));
}

TEST_F(HostPathsTest, ModificationDatesCompare) {
  Write("old.txt", "a");
  Write("new.txt", "b");
  // Times are set by hand, ten seconds apart, as two files written in a row could end up with
  // equal dates.
  SetModTime(Path("old.txt"), 2020, 5, 6, 7, 8, 9);
  SetModTime(Path("new.txt"), 2020, 5, 6, 7, 8, 19);
  // Order is -1 when the first file is older, 1 when it is newer and 0 for equal dates; -2 goes
  // with a false result when one of the files is missing.
  const struct {
    std::string first, second;
    bool known;
    int order;
  } cases[] = {
      {Path("old.txt"), Path("new.txt"), true, -1},
      {Path("new.txt"), Path("old.txt"), true, 1},
      {Path("old.txt"), Path("old.txt"), true, 0},
      {Path("old.txt"), Path("missing.txt"), false, -2},
      {Path("missing.txt"), Path("old.txt"), false, -2},
  };
  for (const auto& c : cases) {
    int order = 99;
    EXPECT_EQ(CompareFileModDates(c.first, c.second, order), c.known) << c.first << " " << c.second;
    EXPECT_EQ(order, c.order) << c.first << " " << c.second;
  }
}

TEST_F(HostPathsTest, ResolvedPathTexts) {
  // The base names a file, so its last part is dropped before the path is applied: "/x/y/a.pdf"
  // gives "/x/y", ".." leads to "/x", and "c/b.pdf" makes "/x/c/b.pdf". Drive and server bases
  // keep their backslashes.
  const struct {
    const char16_t* path;
    const char16_t* base;
    std::string text;
  } cases[] = {
      // A Linux base keeps its leading "/": the result is the absolute path.
      {u"b.pdf", u"/x/y/a.pdf", "/x/y/b.pdf"},
      {u"../c/b.pdf", u"/x/y/a.pdf", "/x/c/b.pdf"},
      {u"..\\b.pdf", u"C:\\x\\y\\a.pdf", "C:\\x\\b.pdf"},
      {u"b.pdf", u"\\\\srv\\share\\a.pdf", "\\\\srv\\share\\b.pdf"},
      {u"b.pdf", nullptr, "b.pdf"},                  // no base: as given
      {u"/abs/b.pdf", u"/x/y/a.pdf", "/abs/b.pdf"},  // absolute: the base is not used
  };
  for (const auto& c : cases) {
    CStringW text = u"stale";
    EXPECT_TRUE(ResolveHostPathText(c.path, c.base, text));
    EXPECT_EQ(Utf16ToUtf8(text), c.text) << Utf16ToUtf8(c.path);
  }
}

TEST_F(HostPathsTest, TemporaryPathsAndParentFolders) {
  CString temp = "stale";
  EXPECT_TRUE(GetHostTempFilePath(temp));
  ASSERT_FALSE(temp.empty());
  // The call creates the file and doesn't just choose a name, so the test has to delete it.
  EXPECT_TRUE(fs::is_regular_file(temp)) << temp;
  fs::remove(temp);

  EXPECT_TRUE(CreateParentFolderA(Path("a/b/c/file.txt")));
  EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
  EXPECT_FALSE(fs::exists(Path("a/b/c/file.txt")));
  EXPECT_TRUE(CreateParentFolderA(Path("a/b/c/file.txt")));  // already there
  EXPECT_TRUE(CreateParentFolderA("file-without-folder.txt"));
  for (ASInt16 major : {6, 8}) {
    qs::host::SetHostVersion(major, 0);
    const std::string folder = "w" + std::to_string(major) + "/ä/ö";
    EXPECT_TRUE(CreateParentFolder(Utf8ToUtf16(Path(folder + "/file.txt"))));
    EXPECT_TRUE(fs::is_directory(Path(folder))) << folder;
  }

  // A file in the way of the folder: the host's error becomes false.
  Write("plain.txt", "x");
  EXPECT_FALSE(CreateParentFolderA(Path("plain.txt/sub/file.txt")));
  EXPECT_FALSE(CreateParentFolder(Utf8ToUtf16(Path("plain.txt/sub/file.txt"))));
  EXPECT_FALSE(CreateParentFolderA("/dev/full/sub/file.txt"));
}

TEST_F(HostPathsTest, EmbeddedFileStreamsKeepTheBytesSizeAndDates) {
  // The length is given because the text holds a zero byte; 17 takes in the literal's own closing
  // zero.
  std::string bytes("%PDF\0\x01\xFF binary\r\n", 17);
  // 31 is odd, so the low byte runs through all 256 values. With these 5000 the file has 5017
  // bytes, more than the 4096 StreamData reads at once.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 31);
  Write("attach/data.bin", bytes);
  Write("attach/empty.txt", "");
  SetModTime(Path("attach/data.bin"), 2021, 3, 4, 5, 6, 7);

  qs::test::HostDoc doc(PDDocCreate());
  const CosObj data = CreateEmbeddedFileStreamA(doc.Cos(), Path("attach/data.bin"));
  const CosObj empty = CreateEmbeddedFileStream(doc.Cos(), Utf8ToUtf16(Path("attach/empty.txt")));
  ASSERT_EQ(CosObjGetType(data), CosStream);
  ASSERT_EQ(CosObjGetType(empty), CosStream);
  EXPECT_EQ(CosObjGetType(CreateEmbeddedFileStreamA(doc.Cos(), Path("attach/missing.bin"))),
            CosNull);
  EXPECT_EQ(CosObjGetType(CreateEmbeddedFileStream(doc.Cos(), Utf8ToUtf16(Path("missing")))),
            CosNull);
  EXPECT_EQ(CosObjGetType(CreateEmbeddedFileStreamA(doc.Cos(), Path("attach"))),
            CosNull);  // a folder

  const CosObj root = CosDocGetRoot(doc.Cos());
  CosDictPut(root, ASAtomFromString("QSData"), data);
  CosDictPut(root, ASAtomFromString("QSEmpty"), empty);
  const std::string saved = Path("saved.pdf");
  qs::test::SavePdf(doc.Get(), saved);
  EXPECT_TRUE(qs::test::PassesQpdfCheck(saved));

  // Read from the saved file, so the checks see what was written and not the objects still in
  // memory.
  qs::test::HostDoc back(qs::test::OpenPdf(saved));
  const CosObj savedRoot = CosDocGetRoot(back.Cos());
  // A failed ASSERT leaves just this lambda, so the second stream is checked even when the first
  // one fails.
  const auto check = [&](const char* key, const std::string& expected, bool dated) {
    const CosObj stream = CosDictGet(savedRoot, ASAtomFromString(key));
    ASSERT_EQ(CosObjGetType(stream), CosStream) << key;
    EXPECT_EQ(qs::test::StreamData(stream), expected) << key;
    const CosObj params = CosDictGet(CosStreamDict(stream), ASAtomFromString("Params"));
    ASSERT_EQ(CosObjGetType(params), CosDict) << key;
    const CosObj size = CosDictGet(params, ASAtomFromString("Size"));
    ASSERT_EQ(CosObjGetType(size), CosInteger) << key;
    // Size counts the file's own bytes, so it equals the decoded length whatever filter the stream
    // uses.
    EXPECT_EQ(CosIntegerValue(size), static_cast<ASInt32>(expected.size())) << key;
    const CosObj modDate = CosDictGet(params, ASAtomFromString("ModDate"));
    ASSERT_EQ(CosObjGetType(modDate), CosString) << key;
    ASTArraySize length = 0;
    const char* raw = CosStringValue(modDate, &length);
    const std::string date(raw, static_cast<size_t>(length));
    if (dated) {
      // The local time given to SetModTime as digits, with no zone after it; "D:" and 14 digits
      // make the 16 characters tested below for both files.
      EXPECT_EQ(date, "D:20210304050607");
    }
    EXPECT_EQ(date.size(), 16u) << date;
    const CosObj created = CosDictGet(params, ASAtomFromString("CreationDate"));
    if (CosObjGetType(created) != CosNull) {  // where the file system records it
      EXPECT_EQ(CosObjGetType(created), CosString);
      const char* createdBytes = CosStringValue(created, &length);
      EXPECT_EQ(std::string(createdBytes, static_cast<size_t>(length)).rfind("D:", 0), 0u);
    }
  };
  check("QSData", bytes, true);
  check("QSEmpty", "", false);
}

}  // namespace host_paths_test
