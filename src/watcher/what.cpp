// The about window's layout; it runs no code of its own beyond the framework's.
#include "watcher/what.h"

#include <string>

#include "framework/app.h"
#include "resource.h"

namespace vantrel {

namespace {

// clang-format off
const FormSpec kSpec{
    L"Whats this?", 0x80000003, Border::Sizable,
    /*controlBox*/ true, /*minButton*/ true, /*maxButton*/ true,
    8910, 7485, /*centred*/ true, /*maximized*/ false, /*inTaskbar*/ true,
    /*iconId*/ 0, /*pictureId*/ 0, FontSpec{L"MS Sans Serif", 8.25, false},
};
// clang-format on

}  // namespace

What& What::Instance() {
  static What instance;
  return instance;
}

What::What() : Form(kSpec) {}

void What::CreateControls() {
  // Each load starts from the text as stored; what the user typed goes with the unloaded window.
  static const std::wstring aboutText = app::ResourceText(IDR_ABOUT_TEXT);
  constexpr uint32_t D = kDefaultColor;
  // clang-format off
  ControlDef layout[] = {
      // control, kind, name, text, left/top/width/height, tab, flags, font, back, fore, resource, click
      {&Text1, ControlKind::TextBox, L"Text1", aboutText.c_str(), {1200, 240, 6255, 6975}, 0,
       kMultiLine, FontSpec{}, D, D, 0, {}},
  };
  // clang-format on
  Place(layout);
}

}  // namespace vantrel
