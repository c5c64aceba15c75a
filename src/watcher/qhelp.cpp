// The quick-help window's layout; it runs no code of its own beyond the framework's.
#include "watcher/qhelp.h"

#include <string>

#include "framework/app.h"
#include "resource.h"

namespace vantrel {

namespace {

// clang-format off
const FormSpec kSpec{
    L"Quick Help", 0x00C00000, Border::Sizable,
    /*controlBox*/ true, /*minButton*/ true, /*maxButton*/ true,
    10605, 7320, /*centred*/ true, /*maximized*/ false, /*inTaskbar*/ true,
    /*iconId*/ 0, /*pictureId*/ 0, FontSpec{L"MS Sans Serif", 8.25, false},
};
// clang-format on

}  // namespace

Qhelp& Qhelp::Instance() {
  static Qhelp instance;
  return instance;
}

Qhelp::Qhelp() : Form(kSpec) {}

void Qhelp::CreateControls() {
  // Each load starts from the text as stored; what the user typed goes with the unloaded window.
  static const std::wstring helpText = app::ResourceText(IDR_QHELP_TEXT);
  constexpr uint32_t D = kDefaultColor;
  // clang-format off
  ControlDef layout[] = {
      // control, kind, name, text, left/top/width/height, tab, flags, font, back, fore, resource, click
      {&Text1, ControlKind::TextBox, L"Text1", helpText.c_str(), {480, 840, 9855, 5655}, 0,
       kMultiLine | kVScroll, FontSpec{L"MS Sans Serif", 8.25, true}, D, D, 0, {}},
  };
  // clang-format on
  Place(layout);
}

}  // namespace vantrel
