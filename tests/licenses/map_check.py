#!/usr/bin/env python3
"""Reads the linker's map of tessivo.exe and the component list, and fails when something of
another project gave the program code and no row of the list covers it, or when a built-in
row covers nothing the linker took.

  map_check.py MAP COMPONENTS.json SOURCE_DIR
  map_check.py --self-test

What the linker took: the archive members it pulled in, the objects it loaded, and, for the
header-only JSON library, the functions of its namespace kept in the program. The Unicode
rows are the program's own objects that include a generated table, by the table's version.
"""
import json
import re
import sys
from pathlib import Path

GCC = "GCC runtime libraries (libstdc++, libgcc)"
UNICODE = "Unicode Character Database"

# First match wins: a path, or "archive(member)". Windows' import libraries are MinGW-w64's.
RULES = [
    ("Ryu (in libstdc++)", r"/libstdc\+\+\.a\(floating_to_chars\.o\)$"),
    (GCC, r"/gcc/x86_64-w64-mingw32/[^/]+/(libstdc\+\+|libsupc\+\+|libgcc|libgcc_eh|libssp|"
          r"libatomic)\.a\(|/gcc/x86_64-w64-mingw32/[^/]+/crt(begin|end)\.o$"),
    ("winpthreads", r"/lib(win)?pthread\.a\("),
    ("zlib", r"/libz\.a\("),
    ("PCRE2", r"/libpcre2-8\.a\("),
    ("libsodium", r"/libsodium\.a\("),
    ("libdeflate", r"/libdeflate\.a\("),
    ("MinGW-w64 runtime", r"/x86_64-w64-mingw32/lib/[^/(]+(\.a\(|\.o$)"),
]
# The program's own archives and objects: built in the build tree.
OWN = re.compile(r"^(?!/)|/libtessivo_[a-z_]+\.a\(")
JSON_FUNCTION = re.compile(r"^ \.text\$_ZN[KVRO]*8nlohmann")
HEADINGS = ("Allocating common symbols", "Discarded input sections", "Memory Configuration",
            "Linker script and memory map")


def taken(map_text):
    """(archive members and objects the linker took, whether code of the JSON library is kept)."""
    lines = map_text.split("\n")
    parts, json_code, section = [], False, None
    for line in lines:
        if line.startswith("Archive member included"):
            section = "members"
            continue
        if line.startswith(HEADINGS):
            section = "map" if line.startswith("Linker script") else "other"
            continue
        if section == "members":
            m = re.match(r"^(\S+\.a\([^)]+\))", line)
            if m:
                parts.append(m.group(1))
        elif section == "map":
            m = re.match(r"^LOAD (\S+\.(o|obj))$", line)
            if m:
                parts.append(m.group(1))
            elif JSON_FUNCTION.match(line):
                json_code = True
    return parts, json_code


def table_objects(source_dir):
    """Object member name -> Unicode version, for each source file that includes a table."""
    objects = {}
    for source in Path(source_dir, "src").rglob("*.cpp"):
        for include in re.findall(r'^#include "([^"]+_table\.inc)"', source.read_text(encoding="utf-8"), re.M):
            table = source.parent / Path(include).name
            if not table.is_file():
                table = Path(source_dir, "src", include)
            first = table.read_text(encoding="utf-8").split("\n", 1)[0]
            m = re.search(r"from Unicode (\d+\.\d+\.\d+)", first)
            if m:
                objects[f"{source.name}.obj"] = m.group(1)
    return objects


def check(map_text, components, unicode_objects):
    rows = [(c["name"], c["version"]) for c in components if not c.get("downloaded")]
    names = {name for name, _ in rows}
    credited, problems = set(), []
    parts, json_code = taken(map_text)
    if not parts:
        return ["the map names no archive member or object: is it a linker map?"]
    uncovered = {}
    for part in parts:
        rule = next((name for name, pattern in RULES if re.search(pattern, part)), None)
        if rule:
            credited.add((rule, None))
        elif OWN.search(part):
            member = re.search(r"\(([^)]+)\)$", part)
            version = unicode_objects.get(member.group(1) if member else Path(part).name)
            if version:
                credited.add((UNICODE, version))
        else:
            uncovered.setdefault(re.sub(r"\([^)]*\)$", "", part), []).append(part)
    if json_code:
        credited.add(("nlohmann/json", None))
    for archive, members in sorted(uncovered.items()):
        problems.append(f"{archive} gave the program code ({len(members)} members, "
                        f"such as {members[0]}) and no row covers it")
    for name, _ in RULES:
        if name not in names:
            problems.append(f"the check knows a row {name!r} that the list does not have")
    for name, version in rows:
        if (name, None) not in credited and (name, version) not in credited:
            problems.append(f"the row {name} {version} is built in and the linker took nothing of it")
    return problems


SELF_TEST_MAP = """Archive member included to satisfy reference by file (symbol)

src/libtessivo_core.a(upper_case.cpp.obj)
                              src/libtessivo_core.a(hotkey.cpp.obj) (tessivo::to_upper)
{members}
Discarded input sections

 .text$_ZN8nlohmann6detail9exceptionD1Ev
                0x0000000000000000       0x10 src/libtessivo_core.a(upper_case.cpp.obj)

Linker script and memory map

LOAD /usr/x86_64-w64-mingw32/lib/crt2u.o
LOAD src/CMakeFiles/main.cpp.obj
{code}
"""
# One member of each archive the rules know, as a MinGW link takes them.
SELF_TEST_MEMBERS = {
    "Ryu (in libstdc++)": "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++.a(floating_to_chars.o)",
    GCC: "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++.a(string-inst.o)",
    "winpthreads": "/usr/x86_64-w64-mingw32/lib/libpthread.a(libwinpthread_la-thread.o)",
    "zlib": "/usr/x86_64-w64-mingw32/lib/libz.a(adler32.o)",
    "PCRE2": "/build/deps/mingw/lib/libpcre2-8.a(pcre2_compile.c.obj)",
    "libsodium": "/build/deps/mingw/lib/libsodium.a(libsodium_la-core.o)",
    "libdeflate": "/build/deps/mingw/lib/libdeflate.a(deflate_compress.o)",
    "MinGW-w64 runtime": "/usr/x86_64-w64-mingw32/lib/libkernel32.a(libkernel32s00123.o)",
}
SELF_TEST_CODE = (" .text$_ZNK8nlohmann10basic_json4dumpEv\n"
                  "                0x1 0x10 src/libtessivo_core.a(upper_case.cpp.obj)")


def self_test():
    """The check passes a map that matches its rows and names each fault of the others."""
    rows = [{"name": name, "version": "1"} for name in SELF_TEST_MEMBERS]
    rows += [{"name": UNICODE, "version": "14.0.0"}, {"name": "nlohmann/json", "version": "3.11.2"},
             {"name": "ONNX Runtime", "version": "1.31.0", "downloaded": True}]
    unicode = {"upper_case.cpp.obj": "14.0.0"}

    def run(members=tuple(SELF_TEST_MEMBERS.values()), code=SELF_TEST_CODE, components=rows,
            objects=unicode):
        text = SELF_TEST_MAP.format(members="\n".join(f"{m}\n    ref" for m in members), code=code)
        return check(text, components, objects)

    without = lambda name: tuple(m for n, m in SELF_TEST_MEMBERS.items() if n != name)
    cases = [
        ("a map that matches the list", run(), []),
        ("an archive no row covers",
         run(members=(*SELF_TEST_MEMBERS.values(), "/usr/lib/libquadmath.a(quadmath.o)")),
         ["/usr/lib/libquadmath.a gave the program code"]),
        ("a library the linker did not take", run(members=without("libdeflate")),
         ["the row libdeflate 1 is built in"]),
        ("the JSON library's code only discarded", run(code=""), ["the row nlohmann/json 3.11.2"]),
        ("a table of another Unicode version", run(objects={"upper_case.cpp.obj": "15.0.0"}),
         [f"the row {UNICODE} 14.0.0"]),
        ("a built-in row that no rule knows", run(components=rows + [{"name": "libfoo", "version": "2"}]),
         ["the row libfoo 2"]),
        ("a list without a row the check knows",
         run(components=[r for r in rows if r["name"] != "libsodium"]), ["'libsodium' that the list"]),
        ("a file that is not a map", check("hello", rows, unicode), ["the map names no"]),
    ]
    failed = False
    for title, problems, wanted in cases:
        if len(problems) != len(wanted) or not all(w in p for w, p in zip(wanted, problems)):
            failed = True
            print(f"self-test: {title}: got {problems}, wanted {wanted}", file=sys.stderr)
    print("self-test: " + ("failed" if failed else f"{len(cases)} cases passed"))
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    map_path, list_path, source_dir = argv[1:]
    if not Path(map_path).is_file():
        print(f"map_check: {map_path} is missing: build tessivo first", file=sys.stderr)
        return 1
    components = json.loads(Path(list_path).read_text(encoding="utf-8"))["components"]
    problems = check(Path(map_path).read_text(encoding="utf-8", errors="replace"), components,
                     table_objects(source_dir))
    for problem in problems:
        print(f"map_check: {problem}", file=sys.stderr)
    if not problems:
        print(f"map_check: every archive the linker took has a row, and every built-in row gave code")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
