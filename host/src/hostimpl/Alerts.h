#pragma once
// The host's alerts. The host has no windows: every alert is recorded (tests read and clear
// the record), echoed to a stream when one is set (qshost prints them), and a yes/no alert
// is answered with the host's current answer.

#include <cstdio>
#include <string>
#include <vector>

namespace qs::host {

enum class AlertKind { Note, Confirm };

struct RecordedAlert {
  AlertKind kind;
  std::string text;  // UTF-8
  bool answer;       // the answer given to a yes/no alert; false for a note
};

// The alerts shown since the start or the last clearing, oldest first.
const std::vector<RecordedAlert>& RecordedAlerts();
void ClearRecordedAlerts();

// The answer of every yes/no alert from now on. Without a user to ask, the host answers
// "no" until told otherwise, so that nothing is done that was not asked for.
void SetAlertAnswer(bool yes);
bool AlertAnswer();

// Each alert is also written to `stream` as it is shown (null: not written).
void EchoAlertsTo(std::FILE* stream);

}  // namespace qs::host
