#pragma once
// The host's alerts. The host has no windows: every alert is recorded (tests read and clear
// the record through host/HostTestHooks.h), echoed to a stream when one is set (qshost
// prints them), and a yes/no alert is answered with the host's current answer.

#include <cstdio>

#include <host/HostTestHooks.h>

namespace qs::host {

// Each alert is also written to `stream` as it is shown (null: not written).
void EchoAlertsTo(std::FILE* stream);

}  // namespace qs::host
