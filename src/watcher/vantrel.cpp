// The main window's layout, start-up and exit.
#include "watcher/vantrel.h"

#include <exception>

#include "approved/trust.h"
#include "framework/app.h"
#include "registry/reg_module.h"
#include "resource.h"
#include "watcher/capture_list.h"
#include "watcher/eula.h"
#include "watcher/module1.h"
#include "watcher/page_view.h"
#include "watcher/qhelp.h"
#include "watcher/sound_table.h"
#include "watcher/what.h"

// <mmsystem.h> defines PlaySound as PlaySoundW. Seen here it would name the main window's and the
// tick's PlaySound differently from the units that do not see it: one class, two definitions.
#ifdef PlaySound
#error "<mmsystem.h> reaches the main window's headers; keep it in the .cpp files that need it"
#endif

namespace vantrel {

namespace {

const FontSpec kFormFont{L"MS Sans Serif", 8.25, false};
const FontSpec kBold{L"MS Sans Serif", 8.25, true};
const FontSpec kOwn{};  // the form's font

// clang-format off
const FormSpec kSpec{
    L"Vantrel", 0x00FFFFFF, Border::Sizable,
    /*controlBox*/ true, /*minButton*/ true, /*maxButton*/ false,
    9645, 5715, /*centred*/ true, /*maximized*/ false, /*inTaskbar*/ true,
    IDI_VANTREL, IDB_BACKGROUND, kFormFont,
};
// clang-format on

const wchar_t* const kSoundChoices[] = {
    L" Silent",     L" Aircrash", L" Beep",  L" Candrop", L" Giggle",     L" Gunshot",
    L" Jackhammer", L" Juiced",   L" Punch", L" Scream",  L" Whitenoise",
};

}  // namespace

Vantrel& Vantrel::Instance() {
  static Vantrel instance;
  return instance;
}

Vantrel::Vantrel() : Form(kSpec) {}

void Vantrel::CreateControls() {
  constexpr uint32_t D = kDefaultColor;
  // clang-format off
  ControlDef layout[] = {
      // control, kind, name, text, left/top/width/height, tab, flags, font, back, fore, resource, click
      {&Option1, ControlKind::OptionButton, L"Option1", L"Option1", {1080, 4440, 255, 255}, 2,
       kHidden | kSelected, kOwn, 0x00FF0000, D, 0, {}},
      {&Pausebtn, ControlKind::Button, L"Pausebtn", L"Pause", {3720, 3840, 2055, 255}, 11, 0, kBold,
       D, D, 0, [this] { Pausebtn_Click(); }},
      {&httpremove, ControlKind::Button, L"httpremove", L"Remove Site From List",
       {840, 600, 495, 375}, 9, kHidden, kOwn, D, D, 0, [this] { httpremove_Click(); }},
      {&Check1, ControlKind::CheckBox, L"Check1", L"Check1", {360, 840, 255, 375}, 8, kHidden, kOwn,
       D, D, 0, {}},
      {&Freesite, ControlKind::Button, L"Freesite", L"Change settings for this this site",
       {2760, 5160, 4575, 255}, 7, kHidden, kBold, D, D, 0, [this] { Freesite_Click(); }},
      {&Combo3, ControlKind::ComboDropDownList, L"Combo3", L"", {2520, 480, 4695, 315}, 6, kHidden,
       kOwn, D, D, 0, {}},
      {&Combo2, ControlKind::ComboDropDown, L"Combo2", L" Select Sound Options",
       {3840, 2640, 1935, 315}, 4, 0, kOwn, D, D, 0, {}},
      {&Text2, ControlKind::TextBox, L"Text2", L"Hold down shift until popup appears to allow popup",
       {2760, 5400, 4575, 285}, 1, 0, kBold, 0x00000080, 0x80000005, 0, {}},
      {&Combo1, ControlKind::ComboDropDown, L"Combo1", L"", {240, 120, 8775, 315}, 0, kHidden, kOwn,
       D, D, 0, {}},
      {&Label2, ControlKind::Label, L"Label2", L"Vantrel Active", {3600, 2280, 2415, 375}, 10, 0,
       FontSpec{L"MS Sans Serif", 13.5, true}, 0x00404080, 0x8000000E, 0, {}},
      {&Label1, ControlKind::Label, L"Label1", L"Trusted Sites List", {1800, 840, 2295, 255}, 5,
       kHidden | kTransparent, FontSpec{L"MS Sans Serif", 9.75, true}, D, 0x8000000E, 0, {}},
  };
  // clang-format on
  Place(layout);
  for (const wchar_t* choice : kSoundChoices) Combo2.AddItem(choice);

  // clang-format off
  MenuDef menu[] = {
      {0, L"Info", 0, {}},  // mnuInfo
      {IDM_WHAT, L"Whats This?", 1, [this] { mnuWhat_Click(); }},
      {IDM_EXIT, L"Exit", 1, [this] { mnuExit_Click(); }},
  };
  // clang-format on
  PlaceMenu(menu);
  PlaceTimer({L"Timer1", 10, [this] { Timer1_Timer(); }});
}

void Vantrel::Form_Load() {
  if (app::PrevInstance()) {
    app::MsgBox(L"Vantrel is already running.", MB_OK);
    app::DoEvents();
    app::End();
  }
  Hide();
  MMControl1.SetNotify(false);
  MMControl1.SetWait(true);
  MMControl1.SetShareable(false);
  MMControl1.SetDeviceType(L"WaveAudio");
  MMControl1.SetCommand(L"Open");
  FillTrayData(hwnd(), SmallIcon());
  TrayAdd();
  if (CheckEula()) Show();
}

void Vantrel::Form_QueryUnload(bool& cancel) {
  int answer = app::MsgBox(L"             Exit Vantrel?", MB_YESNO, L"Exit Vantrel");
  if (answer == IDYES) {
    TrayDelete();
    MMControl1.SetCommand(L"Close");
    app::End();
  }
  cancel = true;
}

void Vantrel::CloseDown() {
  TrayDelete();
  app::DoEvents();
  MMControl1.SetCommand(L"Close");
  app::End();
}

void Vantrel::FreesiteLoad() {}

void Vantrel::httpremove_Click() {}

void Vantrel::mnuExit_Click() {
  app::End();
}

void Vantrel::PlaySound(SoundDevice& objMMControl, std::wstring& strfilename) {
  PlaySoundSteps(Combo2.Text(), app::Path(), objMMControl, strfilename);
}

void Vantrel::Freesite_Click() {
  trust& sites = trust::Instance();
  sites.SetShowOpener([] { Instance().Show(); });
  sites.Show();
}

void Vantrel::Pausebtn_Click() {
  if (Pausebtn.Text() == L"Pause") {
    Pausebtn.SetText(L"Resume");
    Label2.SetText(L"Vantrel Paused");
  } else if (Pausebtn.Text() == L"Resume") {
    Pausebtn.SetText(L"Pause");
    Label2.SetText(L"Vantrel Active");
  }
}

namespace {

// The hidden combo box Combo1 as the captured-address list.
class ComboCaptureList : public CaptureList {
 public:
  explicit ComboCaptureList(ComboBox& combo) : combo_(combo) {}
  int ListCount() override { return combo_.ListCount(); }
  void AddItem(const std::wstring& text) override { combo_.AddItem(text); }
  bool RemoveItem(int index) override { return combo_.RemoveItem(index); }
  bool SetListIndex(int index) override { return combo_.SetListIndex(index); }
  std::wstring Text() override { return combo_.Text(); }
  int RemovalIndex() override { return combo_.TopIndex(); }

 private:
  ComboBox& combo_;
};

}  // namespace

// What one tick reads from and does to the main window. The tick runs in resume-next mode: a
// failing sound or page viewer is dropped and the tick goes on.
class Vantrel::TickSide : public TickHost {
 public:
  explicit TickSide(Vantrel& window) : w_(window), captures_(window.Combo1) {}
  Read<std::wstring> PauseCaption() override { return w_.Pausebtn.Text(); }
  Read<int16_t> ShiftState() override { return GetAsyncKeyState(VK_SHIFT); }
  Read<std::wstring> AllowedPage() override { return w_.Combo1.Text(); }
  CaptureList& Captures() override { return captures_; }
  void PlaySound() override {
    try {
      w_.PlaySound(w_.MMControl1, SoundFile);
    } catch (const std::exception&) {
    }
  }
  void ShowPageView() override {
    try {
      // While a script address stays captured this comes at every tick: a viewer that is up
      // already is left where it is, or it would take the foreground every 10 ms.
      PageView& viewer = PageView::Instance();
      if (!viewer.Visible()) viewer.Show();
    } catch (const std::exception&) {
    }
  }

 private:
  Vantrel& w_;
  ComboCaptureList captures_;
  std::wstring SoundFile;  // handed to every PlaySound of the tick; the tick never reads it
};

void Vantrel::Timer1_Timer() {
  TickSide tick(*this);
  RunTick(tick, browsers_);
}

bool Vantrel::CheckEula() {
  std::wstring flag = ReadRegString(HKEY_CURRENT_USER, kEulaKey, kEulaValue).value_or(L"");
  if (flag == kEulaAccepted) return true;
  Instance().Hide();
  Eula::Instance().Show();
  return false;
}

void Vantrel::ShowQhelp() {
  Qhelp::Instance().Show();
}

void Vantrel::mnuWhat_Click() {
  // The instance exists from its first use on; Show loads it again after the user closed it.
  What::Instance().Show();
}

}  // namespace vantrel
