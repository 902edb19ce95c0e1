// The plug-in's handshake against hosts of other versions: the host's offered handshake and
// table versions are set per test, and the real handshake runs in process.
#include <gtest/gtest.h>

#include <shell/PlugInMain.h>
#include "runtime/ExtensionManager.h"
#include "runtime/PlugInHost.h"

namespace handshake_test {

using qs::host::ExtensionManager;
using qs::host::PlugIn;
using qs::host::PlugInHost;

class Handshake : public ::testing::Test {
 protected:
  void TearDown() override { ExtensionManager::Instance().ResetTables(); }

  // Loads the plug-in into a fresh host and runs export, import-and-register and init. The
  // plug-in's tables start empty, as in a freshly loaded module.
  const PlugIn& Load(ASUns32 handshakeVersion = kHandshakeV0200) {
    // The host before quits first, while the plug-in can still give back what it holds.
    host_.reset();
#define QS_CLEAR_TABLE(table, version) \
  g##table##HFT = nullptr;             \
  g##table##Version = 0;
    QS_HOST_TABLE_LIST(QS_CLEAR_TABLE)
#undef QS_CLEAR_TABLE
    host_ = std::make_unique<PlugInHost>();
    host_->SetHandshakeVersion(handshakeVersion);
    const PlugIn& plugIn = host_->LoadInProcess("Quillshade", &PlugInMain);
    host_->InitPlugIns();
    return plugIn;
  }

  static void Offer(const char* table, ASVersion version) {
    ExtensionManager::Instance().SetOfferedVersion(table, version);
  }

  std::unique_ptr<PlugInHost> host_;
};

TEST_F(Handshake, CurrentHostLoadsThePlugIn) {
  const PlugIn& plugIn = Load();
  EXPECT_EQ(plugIn.answeredHandshakeVersion, 0x20000u);
  EXPECT_TRUE(plugIn.setupSucceeded);
  EXPECT_TRUE(plugIn.handshakeSucceeded);
  EXPECT_EQ(plugIn.extensionName, "KRVN:Quillshade");
  EXPECT_TRUE(plugIn.exported && plugIn.imported && plugIn.initialized) << plugIn.error;
  EXPECT_EQ(gAcroSupportVersion, 0x80000u);
  EXPECT_EQ(gCoreVersion, 0x60000u);
  EXPECT_NE(gPDMetadataHFT, nullptr);
  EXPECT_NE(gFormsHFT, nullptr);
  // The first request is the direct one for "AcroSupport" at 6.0.
  ASSERT_FALSE(plugIn.extension->requests.empty());
  EXPECT_EQ(plugIn.extension->requests.front().table, "AcroSupport");
  EXPECT_EQ(plugIn.extension->requests.front().asked, 0x60000u);
}

TEST_F(Handshake, AnsweredVersionIsTheOfferedOneCappedAtTwo) {
  const PlugIn& older = Load(0x10000);
  EXPECT_EQ(older.answeredHandshakeVersion, 0x10000u);
  EXPECT_FALSE(older.setupSucceeded);
  EXPECT_FALSE(older.Loaded());

  const PlugIn& newer = Load(0x30000);
  EXPECT_EQ(newer.answeredHandshakeVersion, 0x20000u);
  EXPECT_TRUE(newer.initialized) << newer.error;
}

TEST_F(Handshake, AcroSupportOlderThanSixFailsSetup) {
  Offer("AcroSupport", 0x50000);
  const PlugIn& plugIn = Load();
  EXPECT_FALSE(plugIn.setupSucceeded);
  // Only the direct request was made: the fall-back list stops at once below 8.0.
  ASSERT_EQ(plugIn.extension->requests.size(), 1u);
  EXPECT_EQ(plugIn.extension->requests[0].served, 0u);
}

TEST_F(Handshake, AcroSupportBelowEightFailsSetup) {
  Offer("AcroSupport", 0x70000);
  EXPECT_FALSE(Load().setupSucceeded);
}

TEST_F(Handshake, SysFontTablesOfOlderHosts) {
  Offer("PDSysFont", 0x40005);
  const PlugIn& at45 = Load();
  EXPECT_TRUE(at45.initialized) << at45.error;
  EXPECT_EQ(gPDSysFontVersion, 0x40005u);

  Offer("PDSysFont", 0x30000);
  const PlugIn& at30 = Load();
  EXPECT_FALSE(at30.setupSucceeded);
  EXPECT_EQ(gPDSysFontHFT, nullptr);
  EXPECT_EQ(gPDSysFontVersion, 0u);
  // Tables imported before the failing one stay stored.
  EXPECT_NE(gPDFEditReadHFT, nullptr);
  EXPECT_EQ(gPagePDEContentHFT, nullptr);
}

TEST_F(Handshake, TableKeepsTheVersionItReports) {
  Offer("Cos", 0x70003);
  EXPECT_TRUE(Load().initialized);
  EXPECT_EQ(gCosVersion, 0x70003u);
}

TEST_F(Handshake, MissingTableFailsSetup) {
  ExtensionManager::Instance().RemoveTable("PDMetadata");
  EXPECT_FALSE(Load().setupSucceeded);
}

TEST_F(Handshake, MissingFormsFailsImportAndInitDoesNotRun) {
  ExtensionManager::Instance().RemoveTable("Forms");
  const PlugIn& plugIn = Load();
  EXPECT_TRUE(plugIn.handshakeSucceeded);
  EXPECT_TRUE(plugIn.exported);
  EXPECT_FALSE(plugIn.imported);
  EXPECT_FALSE(plugIn.initialized);
}

TEST_F(Handshake, FallBackListWalksDownToTheMinimum) {
  ASSERT_TRUE(Load().initialized);
  // As on a host that cannot answer direct requests.
  const ASVersion acroSupport = gAcroSupportVersion;
  gAcroSupportVersion = 0x50000;
  Offer("PDSysFont", 0x40005);
  ASVersion version = 1;
  HFT table = nullptr;
  EXPECT_TRUE(ImportHostTable("PDSysFont", 0x40000, &version, &table));
  EXPECT_EQ(version, 0x40005u);  // the list entry, not what the table reports
  EXPECT_NE(table, nullptr);

  Offer("Win", 0x50000);
  EXPECT_TRUE(ImportHostTable("Win", 0x50000, &version, &table));
  EXPECT_EQ(version, 0x50000u);
  EXPECT_FALSE(ImportHostTable("Cos", 0x60000, &version, &table));
  EXPECT_EQ(version, 0u);
  EXPECT_EQ(table, nullptr);
  gAcroSupportVersion = acroSupport;
}

TEST_F(Handshake, WrongHandshakeVersionsAreRefused) {
  PISetupData setup{sizeof(PISetupData), 0x20000, nullptr, nullptr, nullptr};
  EXPECT_FALSE(ImportHostTables(0x10000, &setup));
  setup.version = 0x10000;
  EXPECT_FALSE(ImportHostTables(0x20000, &setup));
  PIHandshakeData data{};
  EXPECT_FALSE(OnHandshake(0x30000, &data));
}

}  // namespace handshake_test
