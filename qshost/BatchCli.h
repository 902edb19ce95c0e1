#pragma once
// qshost batch: runs the plug-ins' batch commands over PDF files.

#include <string>
#include <vector>

namespace qs::host::cli {

extern const char* const kBatchUsage;

// Runs "qshost batch ARGS..." with the plug-ins of `plugInFolder`; answers the exit code.
int RunBatch(const std::string& plugInFolder, const std::vector<std::string>& args,
             const std::string* password);

}  // namespace qs::host::cli
