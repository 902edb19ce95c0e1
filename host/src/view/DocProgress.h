#pragma once
// The document progress monitor (AVAppGetDocProgressMonitor) and the user's request to stop,
// as a front end's progress view shows and answers them (host/ViewFrontEnd.h).
#include <host/Progress.h>

namespace qs::host::view {

// The monitor: it reports to the front end's progress view, when there is one. Its step
// (setCurrValue) raises kASErrCancelled once the view says the user asked to stop.
ASProgressMonitor DocProgressMonitor();
// True while the front end's progress view says the user asked to stop.
bool ProgressStopAsked();

}  // namespace qs::host::view
