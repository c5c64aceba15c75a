// The form base of the window framework: one top-level window per instance, its controls created
// from a layout table in twips, and one place that routes commands, timers and closing to handlers.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "framework/handles.h"

namespace vantrel {

enum class Border { None, FixedSingle, Sizable };

struct FormSpec {
  const wchar_t* caption;
  uint32_t back;  // layout colour
  Border border;
  bool controlBox, minButton, maxButton;
  int clientWidth, clientHeight;  // twips
  bool centred;                   // else the system's default placement
  bool maximized;                 // window state when first shown
  bool inTaskbar;
  int iconId;     // resource id, 0: none
  int pictureId;  // background bitmap drawn from the top-left corner, 0: none
  FontSpec font;  // for controls without a font of their own
};

// One row of a menu table: level 0 is a menu of the bar, level 1 an item of the menu above it,
// chosen by its command id (0 for a menu of the bar).
struct MenuDef {
  int id;
  const wchar_t* text;
  int level;
  std::function<void()> onClick;
};

struct TimerDef {
  const wchar_t* name;
  UINT intervalMs;
  std::function<void()> onTick;
};

class Form {
 public:
  explicit Form(const FormSpec& spec) : spec_(spec) {}
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  virtual ~Form();

  bool IsLoaded() const { return hwnd_ != nullptr; }
  HWND hwnd() const { return hwnd_; }

  // Builds the window and its controls and runs Form_Load; nothing when loaded already.
  void Load();
  // Loads when needed, then shows the window modeless and without an owner, and activates it,
  // also when it was up already: restored when minimized, brought forward when behind others.
  void Show();
  void Hide();
  void SetVisible(bool visible) { visible ? Show() : Hide(); }
  bool Visible() const;
  // Destroys the window and its controls; the instance stays and can be loaded again.
  void Unload();

  std::wstring Caption() const;
  void SetCaption(const std::wstring& caption);
  // Outer window size in twips.
  void SetWidthTwips(int width);
  void SetHeightTwips(int height);
  int WidthTwips() const;
  int HeightTwips() const;
  HICON SmallIcon() const { return smallIcon_; }

  static constexpr int kFirstControlId = 1000;

 protected:
  virtual void CreateControls() = 0;
  virtual void Form_Load() {}
  // Asked before the window closes for any reason; setting cancel keeps it open.
  virtual void Form_QueryUnload(bool& cancel) { (void)cancel; }
  // Runs before the window goes, for what a form holds beyond its controls.
  virtual void Form_Unload() {}

  template <size_t N>
  void Place(ControlDef (&defs)[N]) {
    PlaceControls(defs, N);
  }
  template <size_t N>
  void PlaceMenu(MenuDef (&defs)[N]) {
    PlaceMenus(defs, N);
  }
  void PlaceTimer(TimerDef def);

 private:
  struct Entry {
    ControlDef def;
    UniqueGdiObject brush;
    UniqueGdiObject bitmap;
  };

  static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  void PlaceControls(ControlDef* defs, size_t count);
  void PlaceMenus(MenuDef* defs, size_t count);
  void CreateControl(Entry& entry, int id);
  HFONT FontFor(const FontSpec& font);
  Entry* FindControl(HWND child);
  LRESULT ColourControl(HDC dc, HWND child, UINT msg);
  void PaintBackground(HDC dc);
  void OnCommand(WPARAM wp, LPARAM lp);
  bool AskToClose();
  void ForgetWindow();

  FormSpec spec_;
  HWND hwnd_ = nullptr;
  bool shownOnce_ = false;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  UniqueGdiObject backBrush_;
  UniqueGdiObject picture_;
  std::vector<std::unique_ptr<Entry>> controls_;
  std::vector<MenuDef> menus_;
  std::vector<TimerDef> timers_;
  std::vector<std::pair<FontSpec, UniqueGdiObject>> fonts_;
};

}  // namespace vantrel
