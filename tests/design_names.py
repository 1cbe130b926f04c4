#!/usr/bin/env python3
"""docs/design.md against the code: every name its tables give is found in
a file of its row; in "Where to start" each code name is defined in a file
of its row, every source that defines it is listed there, and tests pin
the row; and its greps for includes that point up print nothing."""
import os
import re
import subprocess
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def design():
    with open(os.path.join(TOP, "docs", "design.md"), encoding="utf-8") as f:
        return f.read()


def table_rows(text, heading):
    """The rows of the table under `heading`, each a list of its cells."""
    section = text.split(heading, 1)[1].split("\n## ", 1)[0]
    rows = [line for line in section.splitlines() if line.startswith("|")]
    return [[cell.strip() for cell in row.strip("|").split("|")] for row in rows[2:]]


# The program's sources, those a row must list where they define its names.
SOURCE_FOLDERS = ("app", "base", "net", "site", "store")


def code_of(source):
    """`source` with its comments and the insides of its string and
    character literals blanked, its preprocessor lines emptied (lines kept),
    and the names its #define lines define."""
    out = []
    i, n = 0, len(source)
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            while i < n and source[i] != "\n":
                i += 1
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * source.count("\n", i, end))
            i = end
        elif source.startswith('R"', i) and not (i and (source[i - 1].isalnum() or source[i - 1] == "_")):
            open_paren = source.find("(", i)
            close = ")" + source[i + 2:open_paren] + '"'
            end = source.find(close, open_paren)
            end = n if end < 0 else end + len(close)
            out.append('""' + "\n" * source.count("\n", i, end))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and source[j] != c and source[j] != "\n":
                j += 2 if source[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    lines = "".join(out).split("\n")
    macros = set()
    k = 0
    while k < len(lines):
        if lines[k].lstrip().startswith("#"):
            m = re.match(r"\s*#\s*define\s+(\w+)", lines[k])
            if m:
                macros.add(m.group(1))
            while lines[k].endswith("\\") and k + 1 < len(lines):
                lines[k] = ""
                k += 1
            lines[k] = ""
        k += 1
    return "\n".join(lines), macros


QUALIFIERS = re.compile(r"(\s|const\b|noexcept\b|override\b|final\b|&|->[^;=]*)*")


def without_decorations(head):
    """A statement's head without its template<...> prefix and attributes."""
    head = re.sub(r"\[\[.*?\]\]|__attribute__\s*\(\(.*?\)\)|\balignas\s*\([^)]*\)", " ", head, flags=re.S).strip()
    if re.match(r"template\s*<", head):
        depth, i = 0, head.index("<")
        while i < len(head):
            depth += {"<": 1, ">": -1}.get(head[i], 0)
            i += 1
            if depth == 0:
                break
        head = head[i:].strip()
    return head


def top_level(head, char):
    """Where `char` first stands in `head` outside (), [], {} and <>, or -1;
    an "=" of ==, !=, <= or >= is none."""
    depth = 0
    for i, c in enumerate(head):
        if c == char and depth == 0:
            if char == "=" and (head[i + 1:i + 2] == "=" or head[i - 1:i] in ("!", "<", ">", "=")):
                continue
            return i
        if c in "([{<":
            depth += 1
        elif c in ")]}>" and depth:
            depth -= 1
    return -1


def assigned_name(head):
    """The name before a top-level "=" in `head`, or None."""
    at = top_level(head, "=")
    if at < 0:
        return None
    m = re.search(r"(\w+)\s*(\[[^\]]*\]\s*)*$", head[:at])
    return m.group(1) if m else None


def function_name(head):
    """The name of the function whose body `head` opens, or None."""
    at = top_level(head, "(")
    m = re.search(r"(\w+)\s*$", head[:at]) if at >= 0 else None
    if not m or m.group(1) in ("if", "for", "while", "switch", "return", "sizeof", "decltype"):
        return None
    depth, end = 0, at
    for end in range(at, len(head)):
        depth += {"(": 1, ")": -1}.get(head[end], 0)
        if depth == 0:
            break
    tail = re.sub(r"noexcept\s*\([^)]*\)", "noexcept", head[end + 1:])
    return m.group(1) if QUALIFIERS.fullmatch(tail) else None


def opened(head, names):
    """What the brace after `head` opens: "scope" (a namespace, whose
    members count), "members" (a struct's, where only a function with its
    body defines a name: a data member is no definition of one) or "body"
    (skipped). The name it defines, if any, goes into `names`."""
    head = without_decorations(head)
    if re.match(r"(inline\s+)?namespace\b|extern\s*\"\"\s*$", head):
        return "scope"
    head = re.sub(r"^extern\s*\"\"\s*", "", head)
    name = assigned_name(head)
    if name:
        names.add(name)
        return "body"
    m = re.match(r"(typedef\s+)?(struct|class|union)\s+(\w+)", head)
    if m:
        names.add(m.group(3))
        return "members"
    m = re.match(r"enum\s+((class|struct)\s+)?(\w+)", head)
    if m:
        names.add(m.group(3))
        return "body"
    name = function_name(head)
    if name:
        names.add(name)
        return "body"
    m = re.search(r"\s(\w+)\s*$", head)
    if m and top_level(head, "(") < 0:
        names.add(m.group(1))  # a variable initialized in braces
    return "body"


def declared(statement, names):
    """Adds to `names` what a statement ended by ";" at namespace or struct
    level defines: a constant or variable, a type alias; a declaration alone
    defines nothing."""
    head = without_decorations(statement)
    if not head or re.match(r"(extern|friend|static_assert|using\s+namespace)\b", head):
        return
    m = re.match(r"using\s+(\w+)\s*=", head) or re.match(r"typedef\b.*?(\w+)\s*$", head, re.S)
    if m:
        names.add(m.group(1))
        return
    name = assigned_name(head)
    if name:
        names.add(name)
    elif top_level(head, "(") < 0 and not re.match(r"(struct|class|union|enum|using)\b", head):
        m = re.search(r"\s(\w+)\s*(\[[^\]]*\]\s*)*$", head)
        if m:
            names.add(m.group(1))


def defined_names(source):
    """The names a C++ source defines at namespace or struct level: a
    function with its body, a constant or variable, a type, a macro; not a
    declaration alone, a call, nor anything in a comment or a string."""
    text, names = code_of(source)
    start, depth, i = 0, 0, 0
    scopes = []
    while i < len(text):
        c = text[i]
        if c in "([":
            depth += 1
        elif c in ")]":
            depth = max(depth - 1, 0)
        elif depth == 0 and c == ";":
            if not scopes or scopes[-1] != "members":
                declared(text[start:i], names)
            start = i + 1
        elif depth == 0 and c == "}":
            if scopes:
                scopes.pop()
            start = i + 1
        elif depth == 0 and c == "{":
            head = text[start:i]
            found = set()
            kind = opened(head, found)
            bare = without_decorations(head)
            if not scopes or scopes[-1] != "members" or kind != "body" or re.match(r"enum\b", bare) or function_name(bare):
                names |= found
            if kind != "body":
                scopes.append(kind)
            else:
                level = 0
                while i < len(text):
                    level += {"{": 1, "}": -1}.get(text[i], 0)
                    if level == 0:
                        break
                    i += 1
            start = i + 1
        i += 1
    return names


def cmake_names(text):
    """The variables, options, functions and macros a CMake file sets."""
    text = re.sub(r"#.*", "", text)
    return set(re.findall(r"^\s*(?:set|option|function|macro)\s*\(\s*(\w+)", text, re.M | re.I))


def program_sources(top):
    """The C++ sources of the program under `top`, its tests left out, and
    its CMake files."""
    found = []
    for folder in SOURCE_FOLDERS:
        for name in sorted(os.listdir(os.path.join(top, folder))):
            if name.endswith((".cpp", ".h")) and "_test" not in name:
                found.append(f"{folder}/{name}")
    found += [name for name in ("CMakeLists.txt", "tests/CMakeLists.txt") if os.path.isfile(os.path.join(top, name))]
    if os.path.isdir(os.path.join(top, "cmake")):
        found += [f"cmake/{name}" for name in sorted(os.listdir(os.path.join(top, "cmake"))) if name.endswith(".cmake")]
    return found


def is_test_file(name):
    return bool(re.fullmatch(r"[a-z]+/[\w-]+_test\.cpp|tests/e2e/(test|windows)_\w+\.py", name))


def where_to_start_problems(text, top):
    """What is wrong with the "Where to start" table of `text` for the tree
    at `top`: a name defined in no source, a source that defines it missing
    from its row, a row with no test, a listed file that is none."""
    rows = table_rows(text, "## Where to start")
    problems = [] if rows else ["the table has no rows"]
    definitions = {}
    for name in program_sources(top):
        with open(os.path.join(top, name), encoding="utf-8") as f:
            text = f.read()
        definitions[name] = defined_names(text) if name.endswith((".cpp", ".h")) else cmake_names(text)
    for row in rows:
        if len(row) != 4:
            problems.append(f"row {row[0]!r}: {len(row)} cells, not 4 (question, open, file, tested by)")
            continue
        question, open_cell, files, tests = row
        files = [f.strip() for f in files.split(",") if f.strip()]
        tests = [f.strip() for f in tests.split(",") if f.strip()]
        problems += [f"row {question!r}: {name} is no file" for name in files + tests
                     if not os.path.isfile(os.path.join(top, name))]
        if not tests:
            problems.append(f"row {question!r}: no test pins it")
        problems += [f"row {question!r}: {name} is no test file" for name in tests if not is_test_file(name)]
        names = re.findall(r"`([A-Za-z_]\w*)`", open_cell)
        if not names:
            problems.append(f"row {question!r}: no name")
        for name in dict.fromkeys(names):
            homes = [source for source, defined in definitions.items() if name in defined]
            if not homes:
                problems.append(f"row {question!r}: `{name}` is defined in no source")
            elif not set(homes) & set(files):
                problems.append(f"row {question!r}: `{name}` is defined in no file of the row")
            problems += [f"row {question!r}: `{name}` is defined in {home}, which the row does not list"
                         for home in homes if home not in files]
    return problems


class Design(unittest.TestCase):
    def test_every_name_of_the_tables_is_in_a_file_of_its_row(self):
        text = design()
        for heading, name_column in (("## Where to start", 1), ("## Names to know", 0),
                                     ("## Where the README's promises are kept", 1)):
            rows = table_rows(text, heading)
            self.assertTrue(rows, heading)
            for row in rows:
                names = re.findall(r"`([A-Za-z_][A-Za-z_0-9]*)`", row[name_column])
                files = [f.strip() for f in row[2].split(",")]
                self.assertTrue(names, row)
                sources = ""
                for name in files:
                    path = os.path.join(TOP, name)
                    self.assertTrue(os.path.isfile(path), f"{name} (row {row[0]!r}) is no file")
                    with open(path, encoding="utf-8") as f:
                        sources += f.read()
                for name in names:
                    self.assertIsNotNone(re.search(rf"\b{name}\b", sources), f"{name} is in none of {files}")

    def test_each_header_names_its_own_file_first(self):
        headers = subprocess.run(["git", "ls-files", "*.h"], cwd=TOP, capture_output=True, text=True,
                                 check=True).stdout.split()
        self.assertTrue(headers)
        for name in headers:
            with open(os.path.join(TOP, name), encoding="utf-8") as f:
                first = f.readline()
            self.assertTrue(first.startswith(f"// {name}: "), f"{name} begins {first!r}")

    def test_no_include_points_up(self):
        greps = re.findall(r"^    (grep -Hn .*)$", design(), re.M)
        self.assertTrue(greps, "no greps in docs/design.md")
        for grep in greps:
            found = subprocess.run(["bash", "-c", grep], cwd=TOP, capture_output=True, text=True)
            self.assertEqual(found.stdout, "", grep)


class WhereToStart(unittest.TestCase):
    maxDiff = None

    def test_each_name_is_defined_in_its_row_and_each_row_has_its_tests(self):
        self.assertEqual(where_to_start_problems(design(), TOP), [])


# A small tree, tables of one row each, and what the check says of each.
TREE = {
    "store/pause.h": "// store/pause.h: the pause.\nnamespace deckfetch::store {\nvoid pause_seconds(int seconds);\n}\n",
    "store/pause-posix.cpp": "namespace deckfetch::store {\nvoid pause_seconds(int seconds) {\n  sleep(seconds);\n}\n}\n",
    "store/pause-win32.cpp": "namespace deckfetch::store {\nvoid pause_seconds(int seconds) { Sleep(1000 * seconds); }\n}\n",
    "store/store.cpp": ("namespace deckfetch::store {\nnamespace {\nconstexpr int after_download = 2;\n}\n"
                        "void store_download() {\n  // pause_seconds(after_download) once the line is out\n"
                        "  pause_seconds(after_download);\n}\n}\n"),
    "store/pause_test.cpp": "TEST(pause, waits) { store::pause_seconds(1); }\n",
    "tests/e2e/test_store.py": "",
    "tests/CMakeLists.txt": "# set(commented_out x)\nif(WIN32)\n  set(twin_suffixes win32)\nendif()\n",
}
TESTS = "store/pause_test.cpp, tests/e2e/test_store.py"
ABSENT_TWIN = "`pause_seconds` is defined in store/pause-win32.cpp, which the row does not list"
ABSENT_POSIX = "`pause_seconds` is defined in store/pause-posix.cpp, which the row does not list"
IN_NONE = "`pause_seconds` is defined in no file of the row"
ROW_CASES = [
    # (what the row is, its open cell, its files, its tests, the problems found)
    ("good", "`store_download` picks `after_download`; `pause_seconds` waits",
     "store/store.cpp, store/pause.h, store/pause-posix.cpp, store/pause-win32.cpp", TESTS, []),
    ("a file without the definition", "`after_download`", "store/pause.h", TESTS,
     ["`after_download` is defined in no file of the row",
      "`after_download` is defined in store/store.cpp, which the row does not list"]),
    ("a twin missing", "`pause_seconds` waits", "store/pause.h, store/pause-posix.cpp", TESTS, [ABSENT_TWIN]),
    ("declared in the header alone", "`pause_seconds` waits", "store/pause.h", TESTS,
     [IN_NONE, ABSENT_POSIX, ABSENT_TWIN]),
    ("called and in a comment alone", "`pause_seconds` waits", "store/store.cpp", TESTS,
     [IN_NONE, ABSENT_POSIX, ABSENT_TWIN]),
    ("a name defined nowhere", "`pause_forever`", "store/pause.h", TESTS, ["`pause_forever` is defined in no source"]),
    ("no test", "`store_download`", "store/store.cpp", "", ["no test pins it"]),
    ("a test that is no file", "`store_download`", "store/store.cpp", "tests/e2e/test_pause.py",
     ["tests/e2e/test_pause.py is no file"]),
    ("a source given as a test", "`store_download`", "store/store.cpp", "store/store.cpp",
     ["store/store.cpp is no test file"]),
    ("a CMake variable", "`twin_suffixes`", "tests/CMakeLists.txt", TESTS, []),
    ("a CMake variable in a comment alone", "`commented_out`", "tests/CMakeLists.txt", TESTS,
     ["`commented_out` is defined in no source"]),
    ("a file that is none", "`store_download`", "store/store.cpp, store/pace.h", TESTS, ["store/pace.h is no file"]),
]


class WhereToStartCheck(unittest.TestCase):
    def test_rows(self):
        with tempfile.TemporaryDirectory() as top:
            for folder in SOURCE_FOLDERS + ("tests/e2e",):
                os.makedirs(os.path.join(top, folder))
            for name, text in TREE.items():
                with open(os.path.join(top, name), "w", encoding="utf-8") as f:
                    f.write(text)
            question = "where the pause is decided"
            for case, names, files, tests, expected in ROW_CASES:
                with self.subTest(case):
                    text = ("## Where to start\n\n| question | open | file | tested by |\n|---|---|---|---|\n"
                            f"| {question} | {names} | {files} | {tests} |\n\n## Next\n")
                    self.assertEqual(where_to_start_problems(text, top),
                                     [f"row {question!r}: {problem}" for problem in expected])
            three_cells = "## Where to start\n\n| q | open | file |\n|---|---|---|\n| q | `main` | app/main.cpp |\n"
            self.assertEqual(where_to_start_problems(three_cells, top),
                             ["row 'q': 3 cells, not 4 (question, open, file, tested by)"])

    def test_what_counts_as_a_definition(self):
        source = r"""
#define DECKFETCH_MACRO(x) \
  (x)
namespace deckfetch::net {
struct answer_head {
  int status = 0;
  std::string failure{"a member"};
  enum class kind { one, two };
  int twice_status() const { return status * 2; }
};
enum class placement { placed, taken };
using chunk = std::string_view;
inline constexpr int max_redirects = 5;
constexpr std::array<int, 2> statuses{200, 203};
const char* const words[] = {"{", "}"};
std::int64_t body_length(std::string_view head);
extern int declared_only;
extern "C" void on_signal(int signal) { noted = signal; }
extern "C" {
int c_linkage(void) { return 0; }
}
[[nodiscard]] static BOOL CALLBACK on_status(HINTERNET request, DWORD_PTR context) noexcept {
  if (context) { const int local = 1; called_only(local); }
  return TRUE;
}
template <typename T>
T twice(T x) {
  return x + x;  // in_a_comment()
}
/* commented_out() { } */
namespace {
const auto lambda = [](int x) { return x; };
void named(const std::string& text = "not_a_name() {") {}
}
}  // namespace deckfetch::net
int main(int argc, char** argv) { return 0; }
"""
        self.assertEqual(defined_names(source),
                         {"DECKFETCH_MACRO", "answer_head", "kind", "twice_status", "placement", "chunk", "max_redirects",
                          "statuses", "words", "on_signal", "c_linkage", "on_status", "twice", "lambda", "named", "main"})


if __name__ == "__main__":
    unittest.main(verbosity=2)
