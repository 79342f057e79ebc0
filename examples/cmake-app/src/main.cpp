// The example's program: one message with its version, then it ends.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  MessageBoxW(nullptr, L"Hello from CMake App " APP_VERSION L".", L"CMake App", MB_OK | MB_ICONINFORMATION);
  return 0;
}
