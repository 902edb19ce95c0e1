#pragma once
// What the exemption-code tests share: a temporary home for the code file and the profile,
// a driver that answers the modal dialogs in the order they come, and readers of the
// controls.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <common/HostCabinet.h>
#include <dialogs/ExemptionCode.h>
#include <platform/AfxDialog.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace qs::test {

// The plug-in loaded, the profile in a temporary config folder and the code file set to one
// in a temporary folder (not written yet).
class CodesTest : public PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    codesFile_ = folder_ / "QuillshadeCodesLocal.cfs";
    SetExemptionCodesFile(codesFile_);
  }
  void TearDown() override {
    qs::platform::SetDialogDriver({});
    SetExemptionCodesFile("");
    if (savedConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  TempFolder folder_;
  std::string codesFile_;
  std::optional<std::string> savedConfig_;
};

// Answers each modal dialog shown with the next step, in order; a dialog with no step left
// is a failure and is cancelled.
class DialogSteps {
 public:
  using Step = std::function<void(HWND dialog)>;
  DialogSteps() {
    qs::platform::SetDialogDriver([this](HWND dialog) {
      if (steps_.empty()) {
        ADD_FAILURE() << "a dialog nobody expected: " << TemplateName(dialog);
        EndDialog(dialog, IDCANCEL);
        return;
      }
      Step step = std::move(steps_.front());
      steps_.pop_front();
      step(dialog);
    });
  }
  ~DialogSteps() { qs::platform::SetDialogDriver({}); }
  DialogSteps(const DialogSteps&) = delete;
  DialogSteps& operator=(const DialogSteps&) = delete;

  void Then(Step step) { steps_.push_back(std::move(step)); }
  bool Done() const { return steps_.empty(); }

  static std::string TemplateName(HWND dialog) {
    CDialog* object = CDialog::FromHandle(dialog);
    return object != nullptr && object->Template() != nullptr ? object->Template()->name : "?";
  }

 private:
  std::deque<Step> steps_;
};

inline std::string Text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return qs::platform::Utf16ToUtf8(text);
}
inline std::string Text(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }
inline void Type(HWND dialog, int id, const std::string& text) {
  ASSERT_TRUE(
      qs::platform::UserSetText(GetDlgItem(dialog, id), qs::platform::Utf8ToUtf16(text).c_str()));
}
inline void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
inline bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

// The texts of a combo box's or list box's items.
inline std::vector<std::string> Items(HWND list, bool combo) {
  std::vector<std::string> items;
  const UINT countMessage = combo ? CB_GETCOUNT : LB_GETCOUNT;
  const UINT lengthMessage = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  const UINT textMessage = combo ? CB_GETLBTEXT : LB_GETTEXT;
  const auto count = SendMessageW(list, countMessage, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const auto length = SendMessageW(list, lengthMessage, static_cast<WPARAM>(i), 0);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(list, textMessage, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    items.push_back(qs::platform::Utf16ToUtf8(text));
  }
  return items;
}

// A short form of a code tree: "code|desc" and "-" for a hidden code, children in brackets.
inline std::string Outline(const CExemptionCode& node) {
  std::string text = node.Code + "|" + node.Desc + (node.Show ? "" : "-");
  if (!node.Children.empty()) {
    text += "[";
    for (std::size_t i = 0; i < node.Children.size(); ++i)
      text += (i > 0 ? "," : "") + Outline(node.Children[i]);
    text += "]";
  }
  return text;
}

inline CExemptionCode Node(const std::string& code, const std::string& desc,
                           std::vector<CExemptionCode> children = {}, bool show = true) {
  CExemptionCode node(code, desc);
  node.Show = show;
  node.Children = std::move(children);
  return node;
}

// Writes the groups as an exemption-code file.
inline void WriteCodesFile(const std::string& path, const std::vector<CExemptionCode>& groups) {
  ASCab cab = ASCabNew();
  ASCabPutInt(cab, "NumGroups", static_cast<ASInt32>(groups.size()));
  for (std::size_t i = 0; i < groups.size(); ++i)
    groups[i].SaveToSubCab(cab, ExemptionGroupKey(static_cast<int>(i)).c_str());
  ASSERT_TRUE(CabSaveToFileA(path.c_str(), cab));
  ASCabDestroy(cab);
}

// The groups of an exemption-code file, in key order, as outlines; "!" when it cannot be read.
inline std::vector<std::string> ReadCodesFile(const std::string& path) {
  ASCab cab = CabLoadFromFileA(path.c_str());
  if (cab == nullptr) return {"!"};
  std::vector<std::string> groups;
  const ASInt32 count = ASCabGetInt(cab, "NumGroups", 0);
  for (ASInt32 i = 0; i < count; ++i) {
    CExemptionCode group;
    groups.push_back(group.LoadFromSubCab(cab, ExemptionGroupKey(i).c_str()) ? Outline(group)
                                                                             : "missing");
  }
  ASCabDestroy(cab);
  return groups;
}

}  // namespace qs::test
