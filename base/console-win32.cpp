#include "base/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>

#include "base/console-win32.h"
#include "base/interrupt.h"
#include "base/messages.h"
#include "base/system_message-win32.h"
#include "base/utf16-win32.h"
#include "base/utf8.h"

namespace deckfetch::base {

const char* const line_end = "\r\n";

namespace {

bool escape_codes_shown = false;

bool is_console(DWORD which) {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// The number of bytes of `text` that end on a whole UTF-8 sequence: all but
// a sequence cut at the end, one with fewer bytes than its first announces.
size_t whole_sequences(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const utf8_character c = utf8_at(text, at);
    if (at + c.run == text.size() && c.run < c.announced) return at;
    at += c.length;
  }
  return text.size();
}

// A console shows UTF-16, so UTF-8 output is held until a flush and then
// written with WriteConsoleW.
class console_writer : public std::streambuf {
 public:
  explicit console_writer(HANDLE h) : handle_(h) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<size_t>(n));
    return n;
  }
  int sync() override {
    const size_t whole = whole_sequences(pending_);
    const std::wstring wide = widen(std::string_view(pending_).substr(0, whole));
    DWORD written = 0;
    if (!wide.empty() && !WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
      return -1;
    pending_.erase(0, whole);
    return 0;
  }

 private:
  HANDLE handle_;
  std::string pending_;
};

// A console types UTF-16: a line is read with ReadConsoleW and handed on as
// UTF-8.
class console_reader : public std::streambuf {
 public:
  explicit console_reader(HANDLE h) : handle_(h) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    wchar_t wide[512];
    DWORD read = 0;
    if (!ReadConsoleW(handle_, wide, 512, &read, nullptr) || read == 0) {
      // Ctrl-C and Ctrl-Break end the read; the handler that notes them runs
      // on a thread of its own, a moment later.
      for (int i = 0; i < 50 && !interrupting_signal(); ++i) Sleep(10);
      return traits_type::eof();
    }
    buffer_ = narrow(std::wstring_view(wide, read));
    // The console ends a line with "\r\n"; the program reads "\n".
    for (size_t at; (at = buffer_.find("\r\n")) != std::string::npos;) buffer_.erase(at, 1);
    if (buffer_.empty()) return underflow();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  HANDLE handle_;
  std::string buffer_;
};

}  // namespace

void start_console() {
  // Redirected output carries the exact bytes, line ends included.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  DWORD mode;
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (!GetConsoleMode(error, &mode)) return;
  const bool set = SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  escape_codes_shown = shows_escape_codes(set, GetConsoleMode(error, &mode) ? mode : 0);
}

bool shows_escape_codes(bool mode_set, unsigned long mode) {
  return mode_set && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::ostream& console_output() {
  if (!is_console(STD_OUTPUT_HANDLE)) return std::cout;
  static console_writer writer(GetStdHandle(STD_OUTPUT_HANDLE));
  static std::ostream out(&writer);
  return out;
}

std::istream& console_input() {
  if (!is_console(STD_INPUT_HANDLE)) return std::cin;
  static console_reader reader(GetStdHandle(STD_INPUT_HANDLE));
  static std::istream in(&reader);
  return in;
}

std::string output_failure_reason() {
  // The C runtime's writes to a file or a pipe set errno; a console's
  // write leaves it alone and fails with the last error.
  if (errno) return error_words(errno);
  const DWORD error = GetLastError();
  const std::string why = error ? system_message(error) : "";
  return why.empty() ? why : message("%s (Windows error %s)", why, std::to_string(error));
}

bool error_output_is_terminal() { return is_console(STD_ERROR_HANDLE); }

int error_output_columns() {
  // The window's width: the buffer is often wider, and scrolls sideways.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 80;
}

bool error_output_takes_escape_codes() { return escape_codes_shown; }

bool output_is_terminal() { return is_console(STD_OUTPUT_HANDLE); }

void write_error_output(std::string_view text) noexcept {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  try {
    if (is_console(STD_ERROR_HANDLE)) {
      const std::wstring wide = widen(text);
      WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
  } catch (...) {  // out of memory: fall back to the bytes
  }
  WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace deckfetch::base
