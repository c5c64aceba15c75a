// The agreement window: shown instead of the main window at every start until the agreement is
// accepted; "I Agree" records the acceptance, "I Disagree" ends the program.
#pragma once
#include "framework/form.h"

namespace vantrel {

// Where the acceptance lives: HKEY_CURRENT_USER, this key and value; exactly kEulaAccepted counts.
constexpr wchar_t kEulaKey[] = L"Software\\Vantrel\\Eula";
constexpr wchar_t kEulaValue[] = L"Eula";
constexpr wchar_t kEulaAccepted[] = L"^";

class Eula : public Form {
 public:
  // The program-wide instance, created on first use.
  static Eula& Instance();

  Control txtEULA;
  Control Option1;
  Control Label1;
  Control Command1;
  Control Command2;

 private:
  Eula();
  void CreateControls() override;
  void Form_QueryUnload(bool& cancel) override;

  void Command1_Click();
  void Command2_Click();
  void Option1_Click();
};

}  // namespace vantrel
