// base/window.h: the console window that a program started from Explorer
// gets of its own, and that closes the moment the program exits.
#pragma once

namespace deckfetch::base {

// Whether the console must be held open at exit: standard input is a console
// (`input_is_console`) that no other process is attached to
// (`attached_processes`, as GetConsoleProcessList counts them).
bool holds_window(bool input_is_console, unsigned long attached_processes);

// holds_window() for this process's console. Never on POSIX.
bool window_is_own();

// Writes "按回车键关闭窗口" on the console and waits until Enter is pressed,
// the read is interrupted, or the console goes away. Never throws.
void wait_for_enter() noexcept;

}  // namespace deckfetch::base
