// The about window: a caption, a background colour and one text box holding the about text.
#pragma once
#include "framework/form.h"

namespace vantrel {

class What : public Form {
 public:
  // The program-wide instance, created on first use.
  static What& Instance();

  Control Text1;

 private:
  What();
  void CreateControls() override;
};

}  // namespace vantrel
