// The registry's stand-in: values by type through key paths, the text file that keeps them,
// access, the machine's read-only store, and a damaged store left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <platform/Registry.h>

namespace registry_test {

namespace fs = std::filesystem;

// Sends both stores into a new temporary folder by way of the XDG variables, so no test reads or
// writes the registry file of the person running it. TearDown puts the variables back and deletes
// the folder.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/qs-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
      saved_.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
    setenv("XDG_CONFIG_HOME", (root_ + "/user").c_str(), 1);
    // The folder under root_ comes first in the list because the machine's store is taken from the
    // first entry.
    setenv("XDG_CONFIG_DIRS", (root_ + "/machine:/etc/xdg").c_str(), 1);
  }
  void TearDown() override {
    // An empty saved value stands for a variable that was not set, so it is removed again and not
    // set to an empty string.
    for (const auto& [name, value] : saved_) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    fs::remove_all(root_);
  }
  std::string UserFile() const { return root_ + "/user/qsplatform/registry.txt"; }
  // Gives an empty string for a file that cannot be opened, so a store that was not written fails
  // the comparison with its expected text.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(RegistryTest, ValuesKeepTheirTypesInAReadableFile) {
  HKEY key = nullptr;
  // Opening does not create: the key is still missing here, and the create call below makes it
  // together with its parents.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvane", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Korvane\\Quillshade", 0, nullptr, 0,
                            KEY_READ | KEY_WRITE, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  // 1 is REG_CREATED_NEW_KEY; an existing key would give 2.
  EXPECT_EQ(disposition, 1u);
  // The bytes are little-endian: 2a 00 00 00 is the number 0x2a, written to the file as
  // dword:0000002a.
  const std::uint8_t dword[] = {0x2a, 0, 0, 0};
  const std::uint8_t blob[] = {1, 0xff, 0};
  const std::uint8_t text[] = "say \"hi\" \\ Привет";
  EXPECT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, dword, 4), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
  // sizeof counts the terminating zero as part of the value; the file's quoted text does not show
  // it.
  EXPECT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, text, sizeof text), ERROR_SUCCESS);
  // Three bytes are accepted for a 64-bit type: the length is not checked against the type, and
  // the file keeps the raw bytes under the type's hex number.
  EXPECT_EQ(RegSetValueExA(key, "Big", 0, REG_QWORD, blob, 3), ERROR_SUCCESS);
  RegCloseKey(key);
  // Each parent key gets its own section. Values are listed by name, not in the order they were
  // set, and quotes and backslashes are escaped.
  EXPECT_EQ(Read(UserFile()),
            "qsplatform registry 1\n\n[Software]\n\n[Software\\Korvane]\n\n"
            "[Software\\Korvane\\Quillshade]\n\"Big\"=hex(b):01,ff,00\n\"Blob\"=hex:01,ff,00\n"
            "\"Count\"=dword:0000002a\n\"Text\"=\"say \\\"hi\\\" \\\\ Привет\"\n");

  // Read back through another spelling of the path, step by step.
  HKEY outer = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\korvane", 0, KEY_READ, &outer),
            ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(outer, "QUILLSHADE", 0, KEY_READ, &key), ERROR_SUCCESS);
  // `key` was opened through `outer` but does not depend on it: it keeps working in all the
  // queries below.
  RegCloseKey(outer);
  DWORD type = 0, size = 4;
  std::uint8_t buffer[64] = {};
  EXPECT_EQ(RegQueryValueExA(key, "count", nullptr, &type, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(buffer[0], 0x2a);
  // The size is the room on entry and the value's length on return: with room for 2 of 3 bytes the
  // call fails and reports 3. It therefore has to be set again before the next query.
  size = 2;
  EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 3u);
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), reinterpret_cast<const char*>(text));
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, buffer, &size), ERROR_FILE_NOT_FOUND);
  // Opened for reading only: no writes.
  EXPECT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, dword, 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Closing does not clear the caller's variable, so the old handle can be passed again and must
  // be recognised as closed.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, buffer, &size), ERROR_INVALID_HANDLE);
}

// The machine's store is read from the first folder of $XDG_CONFIG_DIRS and never written; a
// store that is not in the format is refused and kept as it is.
TEST_F(RegistryTest, MachineStoreIsReadOnlyAndDamagedStoresAreKept) {
  fs::create_directories(root_ + "/machine/qsplatform");
  // Written by hand without a [Software] section or blank lines, and still readable: a section
  // needs no separate entry for its parent.
  std::ofstream(root_ + "/machine/qsplatform/registry.txt")
      << "qsplatform registry 1\n[Software\\Vendor]\n\"Level\"=dword:00000007\n";
  HKEY key = nullptr;
  // Asking for full access succeeds even on the read-only store; the refusal comes later, when a
  // value is set.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vendor", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  DWORD type = 0, value = 0, size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "Level", nullptr, &type, reinterpret_cast<std::uint8_t*>(&value),
                             &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(RegSetValueExA(key, "Level", 0, REG_DWORD, reinterpret_cast<std::uint8_t*>(&value), 4),
            ERROR_ACCESS_DENIED);
  RegCloseKey(key);

  fs::create_directories(root_ + "/user/qsplatform");
  // The dword has two hex digits where the format writes eight. One bad value condemns the whole
  // store, so even opening the well-formed [Software] key gives ERROR_BADDB.
  const std::string damaged = "qsplatform registry 1\n[Software]\n\"x\"=dword:12\n";
  std::ofstream(UserFile()) << damaged;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_BADDB);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_BADDB);
  EXPECT_EQ(Read(UserFile()), damaged);
}

}  // namespace registry_test
