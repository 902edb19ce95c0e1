// With a screen, a batch command's options dialog is shown to the person at it: the dialog
// appears as a window of its own, and pressing its OK widget gives the command its answers.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <platform/Controls.h>
#include <platform/Dialog.h>
#include <platform/GtkModule.h>
#include <resources/DialogIds.h>
#include <shell/BatchCommands.h>
#include <testsupport/PlugInFixture.h>

namespace batch_options_screen_test {

TEST(BatchOptionsOnScreen, TheRedactCommandsOptionsDialogShowsAndItsOkWidgetAnswers) {
  std::string why;
  const qs::platform::GtkViewTable* gtk = qs::platform::LoadGtkModule(why);
  if (gtk == nullptr) GTEST_SKIP() << "no screen: " << why;
  char error[256] = {};
  if (gtk->start(error, sizeof error) == 0) GTEST_SKIP() << "no screen: " << error;
  qs::test::EnsurePlugInLoaded();

  const char* name = "KRVN_Quillshade_RedactDocumentCommand";
  AVCommand cmd = AVCommandNew(ASAtomFromString(name));
  CBatchPassCommand command(*FindBatchCommand(name));
  const std::string png =
      ::testing::TempDir() + "qs-batch-options-" + std::to_string(getpid()) + ".png";
  bool drawn = false;
  bool pressed = false;
  qs::platform::SetDialogDriver([&](HWND dialog) {
    gtk->settle(200);
    // Drawn in a frame of its own: the dialog is on the screen.
    drawn = gtk->screenshot(dialog, png.c_str()) != 0;
    SendMessageW(GetDlgItem(dialog, IDC_PAGES_FROM), BM_CLICK, 0, 0);
    qs::platform::UserSetText(GetDlgItem(dialog, IDC_FIRST_PAGE), u"2");
    qs::platform::UserSetText(GetDlgItem(dialog, IDC_LAST_PAGE), u"3");
    pressed = gtk->press(GetDlgItem(dialog, IDOK)) != 0;
  });
  const AVCommandStatus status = command.PostDialog(cmd);
  qs::platform::SetDialogDriver({});
  EXPECT_TRUE(drawn);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(status, kAVCommandReady);
  CabinetOwner params(ASCabNew());
  AVCommandGetParams(cmd, params.get());
  EXPECT_EQ(ASCabGetInt(params.get(), "PageSelection", -1), 2);
  EXPECT_EQ(ASCabGetInt(params.get(), "StartPage", -1), 1);
  AVCommandDestroy(cmd);
  std::remove(png.c_str());
}

}  // namespace batch_options_screen_test
