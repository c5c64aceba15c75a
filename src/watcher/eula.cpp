// The agreement window's layout and its three buttons.
#include "watcher/eula.h"

#include "framework/app.h"
#include "registry/reg_module.h"
#include "resource.h"
#include "watcher/vantrel.h"

namespace vantrel {

namespace {

const FontSpec kOwn{};  // the form's font: no control sets one of its own

// clang-format off
const FormSpec kSpec{
    L"Vantrel Eula", 0x00800000, Border::FixedSingle,
    /*controlBox*/ false, /*minButton*/ false, /*maxButton*/ false,
    8550, 5100, /*centred*/ true, /*maximized*/ false, /*inTaskbar*/ true,
    /*iconId*/ 0, /*pictureId*/ 0, FontSpec{L"MS Sans Serif", 8.25, false},
};
// clang-format on

}  // namespace

Eula& Eula::Instance() {
  static Eula instance;
  return instance;
}

Eula::Eula() : Form(kSpec) {}

void Eula::CreateControls() {
  constexpr uint32_t D = kDefaultColor;
  // The line the user must select, drawn in the system's window colours: its text stands out in
  // every colour scheme (on the caption-text colour it is black on black where that colour is
  // black).
  constexpr uint32_t kWindowBack = 0x80000005;
  constexpr uint32_t kWindowText = 0x80000008;
  // clang-format off
  ControlDef layout[] = {
      // control, kind, name, text, left/top/width/height, tab, flags, font, back, fore, resource, click
      {&txtEULA, ControlKind::TextBox, L"txtEULA", L"", {600, 240, 7575, 3735}, 0,
       kMultiLine | kVScroll, kOwn, D, D, 0, {}},
      // Only the circle shows: the width leaves no room for the caption.
      {&Option1, ControlKind::OptionButton, L"Option1", L"Option1", {1200, 4320, 255, 255}, 1, 0,
       kOwn, kWindowBack, kWindowText, 0, [this] { Option1_Click(); }},
      {&Label1, ControlKind::Label, L"Label1", L"I have read the agreement and approve.",
       {1680, 4320, 2895, 255}, 2, 0, kOwn, kWindowBack, kWindowText, 0, {}},
      {&Command1, ControlKind::Button, L"Command1", L"I Agree", {5160, 4320, 1000, 400}, 3,
       kDisabled, kOwn, D, D, 0, [this] { Command1_Click(); }},
      {&Command2, ControlKind::Button, L"Command2", L"I Disagree", {6600, 4320, 1000, 400}, 4, 0,
       kOwn, D, D, 0, [this] { Command2_Click(); }},
  };
  // clang-format on
  Place(layout);
  txtEULA.SetText(app::ResourceText(IDR_EULA_TEXT));
}

// The window has no close box, but the system's close key still reaches it. Closing it alone would
// leave the hidden main window running with no way to reach it, so closing means "I Disagree".
void Eula::Form_QueryUnload(bool& cancel) {
  (void)cancel;
  Command2_Click();
}

// "I Agree"
void Eula::Command1_Click() {
  WriteRegString(HKEY_CURRENT_USER, kEulaKey, kEulaValue, kEulaAccepted);
  app::DoEvents();
  Vantrel::Instance().Show();
  Unload();
}

// "I Disagree": ends at once; the end hook takes the tray icon away, nothing else runs.
void Eula::Command2_Click() {
  app::End();
}

void Eula::Option1_Click() {
  Command1.SetEnabled(true);
}

}  // namespace vantrel
