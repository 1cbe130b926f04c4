"""The Windows programs as files: both load on Windows 7 (they import nothing
added after it), and both carry their version resource and manifest. Reads
them with the MinGW-w64 objdump; a tiny program built here, which calls a
function of Windows 8, shows that the import check catches one."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAMS = {  # MinGW-w64 target -> the program built for it
    "x86_64-w64-mingw32": os.environ.get("DECKFETCH_WINDOWS_EXE", ""),
    "i686-w64-mingw32": os.environ.get("DECKFETCH_WINDOWS_EXE_32", ""),
}
VERSION = os.environ.get("DECKFETCH_VERSION", "")

# Functions of Windows 8 and later that a MinGW-w64 build may pull in.
AFTER_WINDOWS_7 = {
    "kernel32.dll": {
        "GetSystemTimePreciseAsFileTime", "CreateFile2", "CopyFile2", "GetOverlappedResultEx",
        "WaitOnAddress", "WakeByAddressSingle", "WakeByAddressAll",
        "InitializeSynchronizationBarrier", "EnterSynchronizationBarrier", "DeleteSynchronizationBarrier",
        "GetCurrentThreadStackLimits", "PrefetchVirtualMemory", "SetThreadDescription",
        "GetThreadDescription", "SetDefaultDllDirectories", "AddDllDirectory", "RemoveDllDirectory",
        "GetProcessMitigationPolicy", "SetProcessMitigationPolicy", "GetProcessInformation",
        "SetProcessInformation", "GetFirmwareType", "GetCurrentPackageId", "GetCurrentPackageFullName",
        "GetCurrentPackageFamilyName", "GetCurrentPackagePath", "CreateFileMapping2", "MapViewOfFile3",
        "VirtualAlloc2", "QueryUnbiasedInterruptTimePrecise", "GetSystemCpuSetInformation",
        "GetDynamicTimeZoneInformationEffectiveYears", "CompareStringEx2",
    },
    "winhttp.dll": {
        "WinHttpCreateProxyResolver", "WinHttpGetProxyForUrlEx", "WinHttpGetProxyForUrlEx2",
        "WinHttpGetProxyResult", "WinHttpGetProxyResultEx", "WinHttpFreeProxyResult",
        "WinHttpFreeProxyResultEx", "WinHttpResetAutoProxy", "WinHttpWebSocketCompleteUpgrade",
        "WinHttpWebSocketSend", "WinHttpWebSocketReceive", "WinHttpWebSocketClose",
        "WinHttpWebSocketShutdown", "WinHttpWebSocketQueryCloseStatus", "WinHttpReadDataEx",
        "WinHttpQueryHeadersEx", "WinHttpAddRequestHeadersEx", "WinHttpQueryConnectionGroup",
        "WinHttpFreeQueryConnectionGroupResult", "WinHttpSetProxySettingsPerUser",
        "WinHttpGetProxySettingsEx", "WinHttpRegisterProxyChangeNotification",
        "WinHttpUnregisterProxyChangeNotification",
    },
    # The Universal CRT's own, which Windows 7's msvcrt.dll has not.
    "msvcrt.dll": {"timespec_get", "quick_exit", "at_quick_exit", "_get_FMA3_enable"},
}
# Libraries that Windows 7 SP1 has not as it stands.
LATER_LIBRARIES = re.compile(r"^(api-ms-win-|ext-ms-win-|ucrtbase\.dll$|vcruntime)", re.I)

# Windows 7, 8, 8.1, and 10 with 11
SUPPORTED_OS = ["35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"]


def objdump(target, program):
    return subprocess.run([target + "-objdump", "-p", program], check=True, capture_output=True,
                          text=True).stdout


def imports(listing):
    """{library: [function, ...]} from the import tables of `objdump -p`."""
    found, library = {}, None
    for line in listing.splitlines():
        if m := re.match(r"^\s*DLL Name: (\S+)", line):
            library = m.group(1)
            found[library] = []
        elif library and (m := re.match(r"^\t[0-9a-f]+\s+[0-9]+\s+(\S+)$", line)):
            found[library].append(m.group(1))
        elif not line.strip():
            library = None
    return found


def after_windows_7(found):
    """The imports in `found` that Windows 7 SP1 lacks, as "library!function"."""
    late = []
    for library, functions in found.items():
        if LATER_LIBRARIES.match(library):
            late.append(library)
            continue
        listed = AFTER_WINDOWS_7.get(library.lower(), set())
        late += [f"{library}!{f}" for f in functions if f in listed]
    return late


def resource_types(listing):
    """The numeric types in the program's resource directory."""
    section = listing.split("The .rsrc Resource Directory section:", 1)
    if len(section) < 2:
        return set()
    # The type table's entries are the least indented ones.
    return {int(m.group(1), 16) for m in re.finditer(r"^[0-9a-f]{3}   Entry: ID: 0x([0-9a-f]+),",
                                                    section[1], re.M)}


def check_resources(test, target, program):
    test.assertEqual(resource_types(objdump(target, program)) & {16, 24}, {16, 24},
                     "no version resource (16) or manifest (24)")
    with open(program, "rb") as f:
        data = f.read()
    for text in ["ProductName", "deckfetch", "FileDescription", "演示模板下载", "template downloader",
                 "FileVersion", "ProductVersion", VERSION, "LegalCopyright", "the deckfetch authors"]:
        test.assertIn(text.encode("utf-16-le"), data, text)
    manifest = re.search(rb"<assembly .*?</assembly>", data, re.S)
    test.assertIsNotNone(manifest, "no manifest text")
    manifest = manifest.group(0).decode("utf-8")
    test.assertRegex(manifest, r'requestedExecutionLevel level="asInvoker"')
    test.assertRegex(manifest, r"<longPathAware[^>]*>true</longPathAware>")
    test.assertEqual(re.findall(r'supportedOS Id="\{([0-9a-f-]+)\}"', manifest), SUPPORTED_OS)
    test.assertNotIn("<activeCodePage", manifest)   # UTF-8 not forced


class ImportCheck(unittest.TestCase):
    def test_finds_what_windows_7_lacks(self):
        cases = [
            ({"KERNEL32.dll": ["CreateFileW", "GetTickCount64"], "WINHTTP.dll": ["WinHttpOpen"]}, []),
            ({"KERNEL32.dll": ["Sleep", "GetSystemTimePreciseAsFileTime"]},
             ["KERNEL32.dll!GetSystemTimePreciseAsFileTime"]),
            ({"kernel32.dll": ["CreateFile2", "WaitOnAddress"]},
             ["kernel32.dll!CreateFile2", "kernel32.dll!WaitOnAddress"]),
            ({"WINHTTP.dll": ["WinHttpCreateProxyResolver"]}, ["WINHTTP.dll!WinHttpCreateProxyResolver"]),
            ({"msvcrt.dll": ["malloc", "timespec_get"]}, ["msvcrt.dll!timespec_get"]),
            ({"api-ms-win-core-synch-l1-2-0.dll": ["WaitOnAddress"]}, ["api-ms-win-core-synch-l1-2-0.dll"]),
            ({"ucrtbase.dll": ["malloc"]}, ["ucrtbase.dll"]),
        ]
        for found, late in cases:
            with self.subTest(found=found):
                self.assertEqual(after_windows_7(found), late)

    def test_a_program_calling_a_function_of_windows_8_fails_it(self):
        folder = tempfile.mkdtemp(prefix="deckfetch-imports-")
        self.addCleanup(shutil.rmtree, folder, True)
        source = os.path.join(folder, "precise.c")
        with open(source, "w") as f:
            f.write("#include <windows.h>\n"
                    "int main(void) { FILETIME t; GetSystemTimePreciseAsFileTime(&t); return (int)t.dwLowDateTime; }\n")
        for target in PROGRAMS:
            with self.subTest(target=target):
                program = os.path.join(folder, target + ".exe")
                subprocess.run([target + "-gcc-posix", "-D_WIN32_WINNT=0x0602", source, "-o", program], check=True)
                listing = objdump(target, program)
                self.assertEqual(after_windows_7(imports(listing)), ["KERNEL32.dll!GetSystemTimePreciseAsFileTime"])
                # nor has it what the resource check looks for
                self.assertEqual(resource_types(listing) & {16, 24}, set())


@unittest.skipUnless(all(PROGRAMS.values()), "the Windows programs are not built "
                                              "(DECKFETCH_WINDOWS_EXE, DECKFETCH_WINDOWS_EXE_32)")
class Programs(unittest.TestCase):
    def test_both_import_only_what_windows_7_has(self):
        for target, program in PROGRAMS.items():
            with self.subTest(program=program):
                found = imports(objdump(target, program))
                self.assertIn("KERNEL32.dll", found)   # the tables were read
                self.assertIn("WinHttpOpen", found.get("WINHTTP.dll", []))
                self.assertEqual(after_windows_7(found), [])

    def test_both_carry_their_version_and_manifest(self):
        self.assertRegex(VERSION, r"^[0-9]+\.[0-9]+\.[0-9]+$")
        for target, program in PROGRAMS.items():
            with self.subTest(program=program):
                check_resources(self, target, program)


if __name__ == "__main__":
    unittest.main(verbosity=2)
