// The main window: start-up, the tray icon, the sound device, the 10 ms scan and the ways out.
#pragma once
#include <string>

#include "framework/form.h"
#include "framework/mm_control.h"
#include "watcher/shell_scan.h"

namespace vantrel {

class Vantrel : public Form {
 public:
  // The program-wide instance, created on first use.
  static Vantrel& Instance();

  Control Option1;
  Control Pausebtn;
  Control httpremove;
  Control Check1;
  Control Freesite;
  ComboBox Combo3;
  ComboBox Combo2;
  MMControl MMControl1;
  Control Text2;
  ComboBox Combo1;
  Control Label2;
  Control Label1;

  void FreesiteLoad();
  void PlaySound(SoundDevice& objMMControl, std::wstring& strfilename);

 private:
  Vantrel();
  void CreateControls() override;
  void Form_Load() override;
  void Form_QueryUnload(bool& cancel) override;

  void CloseDown();
  void Freesite_Click();
  void httpremove_Click();
  void mnuExit_Click();
  void Pausebtn_Click();
  void Timer1_Timer();
  bool CheckEula();
  void ShowQhelp();
  void mnuWhat_Click();

  class TickSide;
  // OpenBrowsers and CurBrowser: the shell's collection and the window of the current walk.
  ShellWindowsWalk browsers_;
};

}  // namespace vantrel
