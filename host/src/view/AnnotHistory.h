#pragma once
// The undo and redo steps of a document's annotations (view/AnnotHistory.cpp): after each
// thing the user does the front end records a step, which keeps the annotations as they were
// before it when it changed them; undoing puts them back as they were, redoing as they were
// after. One step may hold many changes (a mark-up pass adds its marks in one).
#include <memory>
#include <vector>

#include <host/HostTables.h>

namespace qs::host::view {

class AnnotHistory {
 public:
  explicit AnnotHistory(PDDoc doc);
  ~AnnotHistory();
  AnnotHistory(const AnnotHistory&) = delete;
  AnnotHistory& operator=(const AnnotHistory&) = delete;

  // Ends the step: when the annotations changed since the last one, what they were becomes
  // an undo step (and the redo steps go). True when there was a change.
  bool Record();
  // Makes the changes since the last step part of it (changes a plug-in made on its own after
  // the user's last action, from a timer say); true when there were some.
  bool Absorb();
  bool CanUndo() const;
  bool CanRedo() const;
  // Puts the annotations back as they were before the last step (after the last undone
  // one); false when there is none. What changed since the last step belongs to it.
  bool Undo();
  bool Redo();

 private:
  struct State;
  State Take() const;
  unsigned long Changes() const;
  void Restore(const State& state);

  PDDoc doc_;
  unsigned long stamp_ = 0;  // the document's count of changes when last compared
  std::unique_ptr<State> now_;
  std::vector<State> undo_;
  std::vector<State> redo_;
};

}  // namespace qs::host::view
