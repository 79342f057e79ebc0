// A stand-in for the installer's dialogs, used to check the driver by itself: a
// top-level window with a list box, a combo box, an edit field, a check box, two
// radio buttons and OK. OK shows a message box whose text is the edit field's
// text and whose caption is "Sample result", then the program exits with code 0.
#include <windows.h>

namespace {

enum : int { kList = 100, kCombo = 101, kEdit = 102, kCheck = 103, kRadioA = 104, kRadioB = 105 };

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int y, int height) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, y, 300, height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
    wchar_t text[512];
    GetDlgItemTextW(hwnd, kEdit, text, 512);
    EnableWindow(hwnd, FALSE);
    MessageBoxW(nullptr, text, L"Sample result", MB_OK);
    DestroyWindow(hwnd);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW cls = {};
  cls.lpfnWndProc = Proc;
  cls.hInstance = instance;
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = L"RqSampleDialog";
  RegisterClassW(&cls);
  HWND window = CreateWindowExW(0, cls.lpszClassName, L"Sample dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                50, 50, 340, 330, nullptr, nullptr, instance, nullptr);

  HWND list = Child(window, L"ListBox", L"", WS_BORDER | LBS_NOTIFY, kList, 10, 60);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"English"));
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Deutsch"));
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  HWND combo = Child(window, L"ComboBox", L"", CBS_DROPDOWNLIST, kCombo, 80, 100);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Fran\u00e7ais"));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  Child(window, L"Edit", L"C:\\Program Files\\Sample", WS_BORDER | ES_AUTOHSCROLL, kEdit, 110, 24);
  HWND check = Child(window, L"Button", L"Desktop", BS_AUTOCHECKBOX, kCheck, 140, 24);
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  Child(window, L"Button", L"Me", BS_AUTORADIOBUTTON | WS_GROUP, kRadioA, 170, 24);
  Child(window, L"Button", L"Everyone", BS_AUTORADIOBUTTON, kRadioB, 200, 24);
  CheckRadioButton(window, kRadioA, kRadioB, kRadioB);
  Child(window, L"Button", L"&OK", BS_DEFPUSHBUTTON, IDOK, 240, 28);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
