// A stand-in for the installer's simplest outcome, used to check the driver and
// the runner by themselves: one message box with no caption and empty text, then
// exit code 0. With an argument it shows a Yes/No box instead and exits with the
// answer (6 or 7), so a test can tell which button was pressed.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR command_line, int) {
  bool ask = command_line != nullptr && command_line[0] != L'\0';
  int answer = MessageBoxW(nullptr, ask ? command_line : L"", nullptr, ask ? MB_YESNO : MB_OK);
  return ask ? answer : 0;
}
