/*
 * Connects the program to one desktop object, set with SetDesktop; opening a target fails when
 * there is none. Print jobs wait in a map by device context, under a lock, until FinishPrintJob
 * takes them out and sends or drops them.
 */
#include <platform/Desktop.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {
std::atomic<qs::platform::Desktop*> gDesktop{nullptr};
std::mutex gJobsLock;
std::map<HDC, qs::platform::DesktopPrintJob> gJobs;
}  // namespace

void qs::platform::SetDesktop(Desktop* desktop) { gDesktop.store(desktop); }

qs::platform::Desktop* qs::platform::GetDesktop() { return gDesktop.load(); }

bool qs::platform::OpenOnDesktop(const std::string& target, std::string& failure) {
  failure.clear();
  Desktop* desktop = GetDesktop();
  return desktop != nullptr && desktop->Open(target, failure);
}

bool qs::platform::OpenInDesktopProgram(const std::string& path, std::string& failure) {
  failure.clear();
  Desktop* desktop = GetDesktop();
  return desktop != nullptr && desktop->OpenInProgram(path, failure);
}

void qs::platform::KeepPrintJob(HDC dc, const DesktopPrintJob& job) {
  std::lock_guard<std::mutex> guard(gJobsLock);
  // A second job for the same context replaces the first.
  gJobs[dc] = job;
}

bool qs::platform::FinishPrintJob(HDC dc, bool written, std::string& failure) {
  failure.clear();
  DesktopPrintJob job;
  {
    std::lock_guard<std::mutex> guard(gJobsLock);
    const auto found = gJobs.find(dc);
    if (found == gJobs.end()) return true;
    job = found->second;
    // The job is copied and removed under the lock, so the desktop is called without it, and
    // finishing the same context again finds nothing and returns true.
    gJobs.erase(found);
  }
  Desktop* desktop = GetDesktop();
  if (desktop == nullptr) return true;
  if (!written) {
    desktop->DropPrintJob(job);
    return true;
  }
  return desktop->SendPrintJob(job, failure);
}
