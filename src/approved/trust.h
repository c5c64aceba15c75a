// The approved-site window: the 61 registry slots of approved addresses in a list view, with
// "Add", "Remove" and a close picture that returns to the main window.
#pragma once
#include <functional>
#include <utility>

#include "framework/form.h"

namespace vantrel {

class trust : public Form {
 public:
  // The program-wide instance, created on first use.
  static trust& Instance();

  ListView ListView1;
  Control Label1;
  Control Text1;
  Control Command1;
  Control Command2;
  Control Image1;

  void DumpBox();
  void CheckEntries();

  // What the close picture brings back once the window has gone: the window it was opened from.
  void SetShowOpener(std::function<void()> showOpener) { showOpener_ = std::move(showOpener); }

 private:
  trust();
  void CreateControls() override;
  void Form_Load() override;
  void Form_QueryUnload(bool& cancel) override;

  void Command2_Click();
  void Command1_Click();
  void Image1_Click();

  // True while the slots are being read by the loading or by an "Add" search.
  bool busy_ = false;
  std::function<void()> showOpener_;
};

}  // namespace vantrel
