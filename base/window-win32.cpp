#include "base/window.h"

#include <windows.h>

#include <string_view>

#include "base/messages.h"
#include "base/utf16-win32.h"

namespace deckfetch::base {

bool window_is_own() {
  DWORD mode, processes[2];
  const bool input_is_console = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  return holds_window(input_is_console, input_is_console ? GetConsoleProcessList(processes, 2) : 0);
}

void wait_for_enter() noexcept {
  // Straight to the console, whatever standard output is.
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  std::wstring prompt;
  try {
    prompt = widen(message("Press Enter to close this window")) + L"\r\n";
  } catch (...) {  // out of memory: the window closes as any other would
    CloseHandle(console);
    return;
  }
  DWORD done = 0;
  const bool shown = WriteConsoleW(console, prompt.data(), static_cast<DWORD>(prompt.size()), &done, nullptr);
  CloseHandle(console);
  if (!shown) return;
  // Keys typed during the run do not close the window unseen.
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(input);
  wchar_t typed[64];
  for (DWORD read = 0; ReadConsoleW(input, typed, 64, &read, nullptr) && read > 0;)
    if (std::wstring_view(typed, read).find_first_of(L"\r\n") != std::wstring_view::npos) return;
}

}  // namespace deckfetch::base
