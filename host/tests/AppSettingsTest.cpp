// The host's application settings that the plug-in asks about.
#include <gtest/gtest.h>

#include "runtime/HostImpl.h"
#include "view/AppSettings.h"

namespace impl = qs::host::impl;

TEST(AppSettings, ReportsViewerVersionNineUnlessSet) {
  ASInt16 major = 0, minor = -1;
  impl::AVAppGetVersion(&major, &minor);
  EXPECT_EQ(major, 9);
  EXPECT_EQ(minor, 0);

  qs::host::SetHostVersion(10, 1);
  impl::AVAppGetVersion(&major, &minor);
  EXPECT_EQ(major, 10);
  EXPECT_EQ(minor, 1);
  qs::host::ResetAppSettings();
}
