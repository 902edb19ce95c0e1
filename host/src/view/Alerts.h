#pragma once
// The host's alerts. Every alert is recorded (tests read and clear the record through
// host/HostTestHooks.h), echoed to a stream when one is set (qshost prints them), and a yes/no
// alert is answered with the host's current answer, or, when a front end shows alerts to a
// person (SetAlertHandler), with the person's.

#include <cstdio>
#include <functional>
#include <string>

#include <host/HostTestHooks.h>

namespace qs::host {

// Each alert is also written to `stream` as it is shown (null: not written).
void EchoAlertsTo(std::FILE* stream);

// Shows each alert to a person and gives the answer of a yes/no alert (empty: none, as at
// start). The alert is recorded all the same.
using AlertHandler = std::function<bool(AlertKind kind, const std::string& text)>;
void SetAlertHandler(AlertHandler handler);

}  // namespace qs::host
