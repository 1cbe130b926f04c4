#include "store/origin.h"

#include <windows.h>

#include <string>
#include <vector>

#include "store/long_path-win32.h"

namespace deckfetch::store {

void mark_origin(std::FILE*, const std::string& path, const std::string& link, const std::string& referrer) noexcept {
  try {
    // A volume without streams (FAT, some shares; Wine's folders) would take
    // "name:Zone.Identifier" for a file of its own, or refuse it.
    // The volume's path is no longer than the file's, which passes MAX_PATH
    // at any length in its long form.
    const std::wstring full = long_path(path);
    std::vector<wchar_t> volume(full.size() + 1);
    DWORD flags = 0;
    if (!GetVolumePathNameW(full.c_str(), volume.data(), static_cast<DWORD>(volume.size())) ||
        !GetVolumeInformationW(volume.data(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) ||
        (flags & FILE_NAMED_STREAMS) == 0)
      return;
    const std::wstring stream = full + L":Zone.Identifier";
    // CREATE_NEW: a mark already there is left as it is. Any failure leaves
    // the file unmarked. A temporary file is held open with DELETE access,
    // which a stream of it opened without FILE_SHARE_DELETE could conflict
    // with; sharing is otherwise kept per stream.
    const HANDLE h = CreateFileW(stream.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    const std::string text = zone_identifier(link, referrer);
    DWORD written = 0;
    const bool ok =
        WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(h);
    if (!ok) DeleteFileW(stream.c_str());  // no half mark
  } catch (...) {  // out of memory: unmarked
  }
}

}  // namespace deckfetch::store
