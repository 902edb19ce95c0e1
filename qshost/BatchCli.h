#pragma once
// qshost batch: runs the plug-ins' batch commands over PDF files.

#include <string>
#include <vector>

namespace qs::host::cli {

extern const char* const kBatchUsage;

// Runs "qshost batch ARGS..." with the plug-ins of `plugInFolder`; answers the exit code.
// Reads a password from the first line of the file ("-": standard input), without its line
// end; false with the reason when it can't be read. A password given this way never shows
// in the process list, as one on the command line does.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error);

int RunBatch(const std::string& plugInFolder, const std::vector<std::string>& args,
             const std::string* password);

}  // namespace qs::host::cli
