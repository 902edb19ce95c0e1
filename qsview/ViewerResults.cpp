#include "ViewerWindow.h"

namespace qs::view::detail {

// ---- The result bar ------------------------------------------------------------------

std::string Viewer::TakeAlerts(std::size_t from, std::string* line) {
  const auto& alerts = qs::host::RecordedAlerts();
  // The record was cleared meanwhile: all of it is new.
  if (from > alerts.size()) from = 0;
  std::string text;
  for (std::size_t i = from; i < alerts.size(); ++i) {
    if (alerts[i].kind == qs::host::AlertKind::Confirm) continue;
    if (!text.empty()) text += "\n";
    text += alerts[i].text;
    if (line != nullptr && alerts[i].text.find('\n') == std::string::npos) *line = alerts[i].text;
  }
  alertsSeen_ = alerts.size();
  return text;
}

// A one-line note (a command telling what it wrote, and where) is said in the status line
// too.
void Viewer::SayInStatus(const std::string& line) {
  if (line.empty()) return;
  message_ = line;
  RefreshStatus();
}

void Viewer::SetResult(AVDoc doc, const std::string& text) {
  // A new result shows again what the user closed.
  if (!text.empty()) resultNew_ = true;
  if (doc != nullptr) results_.erase(nullptr);
  if (text.empty())
    results_.erase(doc);
  else
    results_[doc] = Result{text, ++resultSerial_};
}

void Viewer::ShowResult() {
  if (app_ == nullptr || window_ == nullptr || resultsHeld_ > 0) return;
  // The results of documents closed since go with them.
  const std::vector<AVDoc> open = OpenDocs();
  std::erase_if(results_, [&](const auto& result) {
    return result.first != nullptr &&
           std::find(open.begin(), open.end(), result.first) == open.end();
  });
  // The document's own result, or the window's note when that is newer.
  const Result* shown = nullptr;
  for (AVDoc key : {doc_, static_cast<AVDoc>(nullptr)}) {
    const auto found = results_.find(key);
    if (found != results_.end() && (shown == nullptr || found->second.serial > shown->serial))
      shown = &found->second;
  }
  const std::string text = shown != nullptr ? shown->text : std::string();
  if (text == resultShown_ && !resultNew_) return;
  resultShown_ = text;
  resultNew_ = false;
  app_->showMessage(window_, text.c_str());
  // A script's run says what the bar shows: the start of its first line (the alerts it shows
  // were printed whole as they came).
  if (!options_.script.empty()) {
    std::string line = text.empty() ? std::string("(none)") : text.substr(0, text.find('\n'));
    if (line.size() > 64) line = line.substr(0, 64) + "...";
    std::printf("Result bar: %s\n", line.c_str());
    std::fflush(stdout);
  }
}

void Viewer::CommandResult(const CommandStart& start, bool stopped) {
  --resultsHeld_;
  FollowActiveDocument();
  // A refresh while it ran may have shown what it said already.
  const bool seen = alertsSeen_ > start.alerts && alertsSeen_ <= qs::host::RecordedAlerts().size();
  std::string line;
  const std::string said = TakeAlerts(start.alerts, &line);
  if (stopped) {
    // What the stopped work said is undone with it: its outcome is the result, also for the
    // document shown again once it was read.
    SetResult(doc_, message_);
    if (opening_ != nullptr) opening_->result = message_;
    ShowResult();
    return;
  }
  Guard("the result", [&] {
    const std::vector<AVDoc> open = OpenDocs();
    const bool startOpen = std::find(open.begin(), open.end(), start.doc) != open.end();
    const bool startChanged = startOpen && start.doc != nullptr &&
                              impl::AVDocGetPDDoc(start.doc)->cos->changes != start.changes;
    const bool docsChanged = open != start.docs;
    if (!said.empty()) {
      SetResult(doc_, said);
      SayInStatus(line);
      // Shown already (as the window's note): not shown anew.
      if (seen && resultShown_ == said) resultNew_ = false;
      if (startChanged && start.doc != doc_) SetResult(start.doc, {});
    } else if (startChanged || docsChanged) {
      SetResult(doc_, {});
      if (startChanged) SetResult(start.doc, {});
    }
  });
  ShowResult();
}

}  // namespace qs::view::detail
