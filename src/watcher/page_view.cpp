// The page viewer's layout and load handler: window and browser control as large as the screen,
// the captured address opened and shown as the caption.
#include "watcher/page_view.h"

#include <stdexcept>
#include <string>

#include "framework/app.h"
#include "watcher/vantrel.h"

namespace vantrel {

namespace {

// clang-format off
const FormSpec kSpec{
    L"", 0x80000009, Border::Sizable,
    /*controlBox*/ true, /*minButton*/ true, /*maxButton*/ true,
    9555, 6570, /*centred*/ true, /*maximized*/ true, /*inTaskbar*/ true,
    /*iconId*/ 0, /*pictureId*/ 0, FontSpec{L"MS Sans Serif", 8.25, false},
};
// clang-format on

// WebBrowser1 in the layout: left, top, width, height in twips.
constexpr TwipsRect kBrowserPlace{120, 120, 9405, 6285};

void Check(HRESULT hr, const char* step) {
  if (FAILED(hr)) throw std::runtime_error(step);
}

}  // namespace

PageView& PageView::Instance() {
  static PageView instance;
  return instance;
}

PageView::PageView() : Form(kSpec) {}

void PageView::CreateControls() {
  const int dpi = app::Dpi();
  const int left = TwipsToPixels(kBrowserPlace.left, dpi);
  const int top = TwipsToPixels(kBrowserPlace.top, dpi);
  browserBounds_ = {left, top, left + TwipsToPixels(kBrowserPlace.width, dpi),
                    top + TwipsToPixels(kBrowserPlace.height, dpi)};
  // The control starts with no address: it opens one only when the load handler navigates.
  if (!WebBrowser1.Create(hwnd(), browserBounds_)) {
    throw std::runtime_error("Cannot create the web browser control");
  }
}

void PageView::Form_Load() {
  // The sizes are taken as they are, with no allowance for the frame; each step reads the
  // screen afresh.
  SetHeightTwips(app::ScreenHeightTwips());
  SetWidthTwips(app::ScreenWidthTwips());
  SetBrowserHeightTwips(app::ScreenHeightTwips());
  SetBrowserWidthTwips(app::ScreenWidthTwips());
  const std::wstring address = Vantrel::Instance().Combo1.Text();
  Check(WebBrowser1.Navigate(address), "The page viewer cannot open the address");
  SetCaption(address);
}

void PageView::Form_Unload() {
  WebBrowser1.Destroy();
}

void PageView::SetBrowserHeightTwips(int height) {
  browserBounds_.bottom = browserBounds_.top + TwipsToPixels(height, app::Dpi());
  WebBrowser1.SetBounds(browserBounds_);
}

void PageView::SetBrowserWidthTwips(int width) {
  browserBounds_.right = browserBounds_.left + TwipsToPixels(width, app::Dpi());
  WebBrowser1.SetBounds(browserBounds_);
}

}  // namespace vantrel
