// The page viewer: a screen-sized window with one web browser control that opens the address the
// capture path has just cut in the main window's captured-address list.
#pragma once
#include <windows.h>

#include "framework/browser_host.h"
#include "framework/form.h"

namespace vantrel {

class PageView : public Form {
 public:
  // The program-wide instance, created on first use.
  static PageView& Instance();

  BrowserHost WebBrowser1;

 private:
  PageView();
  void CreateControls() override;
  void Form_Load() override;
  void Form_Unload() override;

  // The control's container size in twips, as the layout measures it.
  void SetBrowserHeightTwips(int height);
  void SetBrowserWidthTwips(int width);

  RECT browserBounds_{};  // pixels, in the viewer's client area
};

}  // namespace vantrel
