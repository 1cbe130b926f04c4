"""A Wine prefix of a test's own, whose only drive is C:, holding a copy of
the program under test.

WINE and WINESERVER are Debian 12's wine64, or the ones DECKFETCH_WINE and
DECKFETCH_WINESERVER name (the virtual machine's Wine, scripts/vm). Where
DECKFETCH_WINE_PREFIX names a prefix made beforehand by that Wine, the new
prefix is an overlay of it (which takes root) instead of one made anew:
`wineboot -i` takes minutes under emulation, and the prefix is 1.2 GB.
"""

import os
import shutil
import subprocess
import tempfile

WINE = os.environ.get("DECKFETCH_WINE", "/usr/lib/wine/wine64")
WINESERVER = os.environ.get("DECKFETCH_WINESERVER", "/usr/lib/wine/wineserver")
TEMPLATE = os.environ.get("DECKFETCH_WINE_PREFIX")


def variables(prefix, debug="-all"):
    """The variables that run Wine programs in `prefix`, without Mono and
    Gecko."""
    return {"WINEPREFIX": prefix, "WINEDEBUG": debug, "WINEDLLOVERRIDES": "mscoree=d;mshtml=d"}


def environment(prefix):
    """The environment of this process, without a display, for Wine
    programs in `prefix`."""
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.update(variables(prefix))
    return env


def make(program, name, timeout=None):
    """A new prefix with `program` copied to C:\\`name`, its wineserver
    running until remove(); returns the prefix's folder. Fails (an
    exception) when Wine does not start within `timeout` seconds."""
    prefix = tempfile.mkdtemp(prefix="deckfetch-wine-")
    env = environment(prefix)
    try:
        if TEMPLATE:
            changes = prefix + ".changes"
            os.makedirs(os.path.join(changes, "upper"))
            os.makedirs(os.path.join(changes, "work"))
            subprocess.run(["mount", "-t", "overlay", "overlay", "-o",
                            f"lowerdir={TEMPLATE},upperdir={changes}/upper,workdir={changes}/work", prefix],
                           check=True)
        # A persistent server and one warm-up boot, or Wine's background
        # services hold the tests' pipes open.
        subprocess.run([WINESERVER, "-p"], env=env, check=True)
        subprocess.run([WINE, "wineboot"] + ([] if TEMPLATE else ["-i"]), env=env, check=True,
                       timeout=timeout, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for link in os.listdir(os.path.join(prefix, "dosdevices")):
            if link != "c:":
                os.remove(os.path.join(prefix, "dosdevices", link))
        shutil.copy(program, os.path.join(prefix, "drive_c", name))
    except BaseException:
        remove(prefix)
        raise
    return prefix


def remove(prefix):
    """Ends the prefix's Wine programs and server and removes it."""
    subprocess.run([WINESERVER, "-k"], env=environment(prefix))
    if os.path.isdir(prefix + ".changes"):
        subprocess.run(["umount", "-l", prefix])
        shutil.rmtree(prefix + ".changes", ignore_errors=True)
    shutil.rmtree(prefix, ignore_errors=True)
