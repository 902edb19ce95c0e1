// The host's alerts (AcroView): recorded, echoed when asked, and answered by the host.
#include "view/Alerts.h"
#include "runtime/HostImpl.h"

#include <cstring>
#include <utility>

#include <platform/Unicode.h>

namespace qs::host {
namespace {

struct AlertState {
  std::vector<RecordedAlert> alerts;
  bool answer = false;
  std::FILE* echo = nullptr;
  AlertHandler handler;
};

// Built on first use, so a setter called while another file's statics are initialized still finds
// it ready.
AlertState& State() {
  static AlertState state;
  return state;
}

// A message is host-encoded (UTF-8) text, or big-endian UTF-16 up to its first zero unit
// when it begins with FE FF.
std::string MessageText(const char* message, const char* call) {
  if (message == nullptr) Raise(kASErrBadParameter, std::string(call) + ": no message");
  const auto* bytes = reinterpret_cast<const unsigned char*>(message);
  // The second byte is read only after an FE, so an empty message stops at its terminator.
  if (bytes[0] != 0xFE || bytes[1] != 0xFF) return message;
  CStringW units;
  // Only two zero bytes together end the text, as one may be half of a unit: FE FF 00 41 00 00
  // gives the single unit 0x0041.
  for (size_t i = 2; bytes[i] != 0 || bytes[i + 1] != 0; i += 2)
    units.push_back(static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]));
  return qs::platform::Utf16ToUtf8(units);
}

bool Show(AlertKind kind, const char* message, const char* call) {
  AlertState& state = State();
  // A note's answer stays false; a question starts from the stored answer, which a handler's
  // replaces.
  bool answer = kind == AlertKind::Confirm && state.answer;
  const std::string text = MessageText(message, call);
  if (state.handler) {
    // The handler runs before the alert is recorded, so an alert it raises itself comes earlier in
    // the record, and if it throws, this one is not recorded.
    const bool given = state.handler(kind, text);
    if (kind == AlertKind::Confirm) answer = given;
  }
  state.alerts.push_back(RecordedAlert{kind, text, answer});
  if (state.echo != nullptr) {
    const RecordedAlert& alert = state.alerts.back();
    if (kind == AlertKind::Note)
      std::fprintf(state.echo, "Alert: %s\n", alert.text.c_str());
    else
      std::fprintf(state.echo, "Question: %s [answered %s]\n", alert.text.c_str(),
                   answer ? "yes" : "no");
    std::fflush(state.echo);
  }
  return answer;
}

}  // namespace

// This is the live list, not a copy: later alerts appear in it and clearing empties it.
const std::vector<RecordedAlert>& RecordedAlerts() { return State().alerts; }
void ClearRecordedAlerts() { State().alerts.clear(); }
void SetAlertAnswer(bool yes) { State().answer = yes; }
bool AlertAnswer() { return State().answer; }
void EchoAlertsTo(std::FILE* stream) { State().echo = stream; }
void SetAlertHandler(AlertHandler handler) { State().handler = std::move(handler); }

namespace impl {

void AVAlertNote(const char* message) { Show(AlertKind::Note, message, "AVAlertNote"); }

ASBool AVAlertConfirm(const char* message) {
  return Show(AlertKind::Confirm, message, "AVAlertConfirm");
}

}  // namespace impl
}  // namespace qs::host
