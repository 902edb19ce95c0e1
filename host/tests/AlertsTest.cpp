// Host alerts: recorded with their text, answered with the host's answer, echoed on request.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/HostImpl.h"
#include "view/Alerts.h"

namespace impl = qs::host::impl;

namespace alerts_test {

class HostAlerts : public ::testing::Test {
 protected:
  void SetUp() override { qs::host::ClearRecordedAlerts(); }
  void TearDown() override {
    qs::host::ClearRecordedAlerts();
    qs::host::SetAlertAnswer(false);
    qs::host::EchoAlertsTo(nullptr);
    qs::host::SetAlertHandler({});
  }
};

TEST_F(HostAlerts, MessagesAreHostTextOrMarkedBigEndianUtf16) {
  impl::AVAlertNote("caf\xC3\xA9");
  // FE FF, then "é€😀" as big-endian units up to the zero unit.
  const char utf16[] = "\xFE\xFF\x00\xE9\x20\xAC\xD8\x3D\xDE\x00\x00\x00";
  impl::AVAlertNote(utf16);
  const auto& alerts = qs::host::RecordedAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].text, "caf\xC3\xA9");
  EXPECT_EQ(alerts[1].text, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(alerts[1].kind, qs::host::AlertKind::Note);
  EXPECT_THROW(impl::AVAlertNote(nullptr), HostError);
}

TEST_F(HostAlerts, QuestionsTakeTheHostsAnswerAndAreEchoed) {
  EXPECT_FALSE(impl::AVAlertConfirm("Delete?"));  // "no" unless told otherwise
  qs::host::SetAlertAnswer(true);
  std::FILE* echo = std::tmpfile();
  ASSERT_NE(echo, nullptr);
  qs::host::EchoAlertsTo(echo);
  EXPECT_TRUE(impl::AVAlertConfirm("Really?"));
  impl::AVAlertNote("Done.");

  const auto& alerts = qs::host::RecordedAlerts();
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[0].kind, qs::host::AlertKind::Confirm);
  EXPECT_FALSE(alerts[0].answer);
  EXPECT_TRUE(alerts[1].answer);

  std::rewind(echo);
  char buffer[256] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, echo);
  std::fclose(echo);
  EXPECT_EQ(std::string(buffer, n), "Question: Really? [answered yes]\nAlert: Done.\n");
}

TEST_F(HostAlerts, APersonAtTheScreenSeesEachAlertAndAnswersTheQuestions) {
  std::vector<std::string> shown;
  qs::host::SetAlertHandler([&](qs::host::AlertKind kind, const std::string& text) {
    shown.push_back(text);
    return kind == qs::host::AlertKind::Confirm;  // the person says yes
  });
  // The person's answer, not the host's ("no" here).
  EXPECT_TRUE(impl::AVAlertConfirm("Redact now?"));
  impl::AVAlertNote("\xFE\xFF\x04\x1F\x00\x00");  // UTF-16 "П"
  EXPECT_EQ((std::vector<std::string>{"Redact now?", "\xD0\x9F"}), shown);
  const auto& alerts = qs::host::RecordedAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_TRUE(alerts[0].answer);
}

}  // namespace alerts_test
