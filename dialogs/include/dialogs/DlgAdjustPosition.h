#pragma once
// "Adjust Size and Position": how far the boxes of new redacting marks are moved and
// expanded (negative values contract them or move them the other way), shown in a unit the
// user picks and kept in points. The caller sets the offset and the expansion before DoModal
// and reads them after OK.

#include <host/HostCalls.h>
#include <platform/AfxDialog.h>

class CDlgAdjustPosition : public CDialog {
 public:
  explicit CDlgAdjustPosition(HWND parent = nullptr);

  ASFixedPoint m_offset{};  // h, v: points
  ASFixedRect m_expand{};   // left, top, right, bottom: points

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  // In the order of the boxes: horizontal, vertical, left, right, top, bottom.
  double m_values[6] = {};
};
