// The quick-help window: a caption, a background colour and one scrolling text box holding the
// quick-help text.
#pragma once
#include "framework/form.h"

namespace vantrel {

class Qhelp : public Form {
 public:
  // The program-wide instance, created on first use.
  static Qhelp& Instance();

  Control Text1;

 private:
  Qhelp();
  void CreateControls() override;
};

}  // namespace vantrel
