#!/usr/bin/env python3
"""Every byte of stub.exe and uninstaller.exe, accounted.

Reads what bench/program_accounting.sh leaves in its scratch directory for
each program: the build's own (stripped) program, the same link kept with
debug information and its link map, nm's symbols, llvm-dwarfdump's functions
and line table. Prints, with totals that add up to the file's size:

  - the file: headers, each section's bytes and its padding to 512;
  - .text by where it came from, in two views: by each function's home (the
    file its definition is in) and by the line each byte was compiled from
    (inlined code counted where it was written), per directory and per file;
  - .rdata (texts, tables, vtables, the system functions' names, ...), .data,
    .bss, .idata per DLL, .rsrc per resource type, .reloc per section;
  - what each program shares with the other (the same function in both).

Exits 1 when an account does not add up to the size it accounts for.
"""
import collections
import os
import re
import struct
import sys

scratch, root, count = sys.argv[1], sys.argv[2].rstrip("/"), int(sys.argv[3])
programs = ["stub", "uninstaller"]
faults = []

# ---------------------------------------------------------------- the PE file


def read_pe(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    n, optional = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    opt = pe + 24
    image_base = struct.unpack_from("<Q", data, opt + 24)[0]
    headers = struct.unpack_from("<I", data, opt + 60)[0]
    directories = [struct.unpack_from("<II", data, opt + 112 + 8 * i) for i in range(16)]
    sections = []
    for i in range(n):
        at = opt + optional + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode()
        vsize, va, raw_size, raw_at = struct.unpack_from("<IIII", data, at + 8)
        sections.append(dict(name=name, rva=va, vsize=vsize, raw_size=raw_size, raw_at=raw_at))
    return dict(data=data, pe=pe, optional=optional, n=n, base=image_base, headers=headers,
                directories=directories, sections=sections)


def section(pe, name):
    for s in pe["sections"]:
        if s["name"] == name:
            return s
    return None


def read_rva(pe, rva, size):
    for s in pe["sections"]:
        if s["rva"] <= rva < s["rva"] + max(s["vsize"], s["raw_size"]):
            at = s["raw_at"] + rva - s["rva"]
            return pe["data"][at:at + size]
    raise ValueError(f"RVA {rva:#x} in no section")


# ----------------------------------------------------------- the link's map


def read_map(path):
    """Input sections per output section: (name, address, size, file)."""
    out = collections.defaultdict(list)
    lines = open(path, errors="replace").read().split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith("Linker script and memory map"))
    current = None
    pending = None
    for line in lines[start:]:
        m = re.match(r"^(\.\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)", line)
        if m:
            current = m.group(1)
            continue
        if re.match(r"^\S", line):
            current = None
            continue
        m = re.match(r"^ (\.\S+|COMMON)\s*$", line)
        if m:
            pending = m.group(1)
            continue
        m = re.match(r"^ (\.\S+|COMMON)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        if m:
            pending = None
            if current:
                out[current].append((m.group(1), int(m.group(2), 16), int(m.group(3), 16), m.group(4)))
            continue
        m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        if m and current:
            what = m.group(3)
            if pending:
                out[current].append((pending, int(m.group(1), 16), int(m.group(2), 16), what))
            elif what.startswith("LONG") or what.startswith("QUAD"):
                out[current].append(("(linker)", int(m.group(1), 16), int(m.group(2), 16), what))
            pending = None
            continue
        if re.match(r"^ \*fill\*", line):
            pending = None
    return out


def is_lto(path):
    return path.endswith(".lto.o") or ".ltrans" in path


# ------------------------------------------------------------ symbols (nm)


def read_symbols(path):
    """Address -> demangled names, and the kind letter of each."""
    by_address = collections.defaultdict(list)
    for line in open(path, errors="replace"):
        parts = line.rstrip("\n").split(" ", 2)
        if len(parts) == 3 and re.fullmatch(r"[0-9a-f]+", parts[0]):
            by_address[int(parts[0], 16)].append((parts[1], parts[2]))
    return by_address


def best_name(entries):
    """The symbol that names what lies at an address: not a section's own name."""
    named = [(k, n) for k, n in entries if not n.startswith(".") and not n.startswith("__imp_")
             and not re.fullmatch(r"_*\w+_(start|end)_*|__\w+__", n)]
    if not named:
        return None
    named.sort(key=lambda e: (e[0].islower(), len(e[1])))
    return named[0][1]


# ------------------------------------------------------------- DWARF (llvm)


NOT_ORIGINS = {"DW_AT_type", "DW_AT_sibling", "DW_AT_object_pointer", "DW_AT_containing_type", "DW_AT_import",
               "DW_AT_call_origin", "DW_AT_default_value"}


def read_functions(path):
    """Each function with code: (ranges, name, linkage name, home file)."""
    dies = {}
    order = []
    current = None
    pending_ranges = None
    stack = []
    for line in open(path, errors="replace"):
        m = re.match(r"^0x([0-9a-f]+):(\s+)(DW_TAG_\w+)", line)
        if m:
            depth = len(m.group(2))
            while stack and stack[-1][0] >= depth:
                stack.pop()
            current = dict(tag=m.group(3), ranges=[], parent=stack[-1][1] if stack else None, children=[])
            if current["parent"] is not None:
                current["parent"]["children"].append(current)
            stack.append((depth, current))
            dies[int(m.group(1), 16)] = current
            order.append(current)
            pending_ranges = None
            continue
        if current is None:
            continue
        if pending_ranges is not None:
            for a, b in re.findall(r"\[0x([0-9a-f]+), 0x([0-9a-f]+)\)", line):
                current["ranges"].append((int(a, 16), int(b, 16)))
            if line.rstrip().endswith("))"):
                pending_ranges = None
            continue
        m = re.match(r"^\s+(DW_AT_\w+)\s+\((.*)$", line)
        if not m:
            continue
        attribute, value = m.group(1), m.group(2)
        if attribute == "DW_AT_ranges":
            pending_ranges = True
            if value.rstrip().endswith(")"):
                pending_ranges = None
            continue
        if attribute in ("DW_AT_low_pc", "DW_AT_high_pc"):
            current[attribute] = int(re.match(r"0x([0-9a-f]+)", value).group(1), 16)
        elif attribute == "DW_AT_type" and re.match(r"0x[0-9a-f]+ ", value):
            current["type"] = int(value.split()[0], 16)
        elif attribute in ("DW_AT_byte_size", "DW_AT_upper_bound", "DW_AT_count") and re.match(r"0x[0-9a-f]+\)", value):
            current[attribute] = int(value.rstrip(")"), 16)
        elif attribute == "DW_AT_location" and re.fullmatch(r"DW_OP_addr 0x[0-9a-f]+\)\s*", value):
            current["address"] = int(value.split()[1].rstrip(")"), 16)
        elif attribute not in NOT_ORIGINS and re.match(r"0x[0-9a-f]+ ", value):
            # A reference to the function's abstract instance or declaration.
            current.setdefault("origins", []).append(int(value.split()[0], 16))
        elif attribute == "DW_AT_call_line":
            current[attribute] = int(value.rstrip(")"), 0)
        elif attribute in ("DW_AT_name", "DW_AT_linkage_name", "DW_AT_decl_file", "DW_AT_call_file"):
            current[attribute] = re.match(r'"(.*)"\)', value).group(1) if value.startswith('"') else value

    def chase(die, attribute):
        seen = 0
        while die is not None and seen < 8:
            if attribute in die:
                return die[attribute]
            nxt = die.get("origins")
            die = dies.get(nxt[0]) if nxt else None
            seen += 1
        return None

    def size_of(die, depth=0):
        """A type's size in bytes, or None."""
        if die is None or depth > 20:
            return None
        if "DW_AT_byte_size" in die:
            return die["DW_AT_byte_size"]
        if die["tag"] in ("DW_TAG_pointer_type", "DW_TAG_reference_type", "DW_TAG_ptr_to_member_type"):
            return 8
        if die["tag"] == "DW_TAG_array_type":
            element = size_of(dies.get(die.get("type")), depth + 1)
            if element is None:
                return None
            for sub in die["children"]:
                if sub["tag"] == "DW_TAG_subrange_type":
                    if "DW_AT_count" in sub:
                        element *= sub["DW_AT_count"]
                    elif "DW_AT_upper_bound" in sub:
                        element *= sub["DW_AT_upper_bound"] + 1
                    else:
                        return None
            return element
        if "type" in die:
            return size_of(dies.get(die["type"]), depth + 1)
        return None

    objects = {}
    for die in order:
        if die["tag"] == "DW_TAG_variable" and "address" in die:
            size = size_of(dies.get(die.get("type")))
            if size:
                objects[die["address"]] = size

    functions, inlined = [], []
    for die in order:
        if die["tag"] not in ("DW_TAG_subprogram", "DW_TAG_inlined_subroutine"):
            continue
        ranges = list(die["ranges"])
        if "DW_AT_low_pc" in die and "DW_AT_high_pc" in die and die["DW_AT_low_pc"]:
            ranges.append((die["DW_AT_low_pc"], die["DW_AT_high_pc"]))
        if not ranges:
            continue
        entry = dict(ranges=ranges, name=chase(die, "DW_AT_name"),
                     linkage=chase(die, "DW_AT_linkage_name"), home=chase(die, "DW_AT_decl_file"))
        if die["tag"] == "DW_TAG_subprogram":
            functions.append(entry)
            continue
        # Inlined, outer calls before the calls inlined into them.
        entry["call"] = (die.get("DW_AT_call_file"), die.get("DW_AT_call_line"))
        inlined.append(entry)
    return functions, inlined, objects


def read_lines(path):
    """Rows (address, file, line, ends a sequence); each unit has its own file table."""
    directories, files = {}, {}
    rows = []
    file_index = None
    for line in open(path, errors="replace"):
        if line.startswith("debug_line["):
            directories, files, file_index = {}, {}, None
            continue
        m = re.match(r'^include_directories\[\s*(\d+)\] = "(.*)"', line)
        if m:
            directories[int(m.group(1))] = m.group(2)
            continue
        m = re.match(r"^file_names\[\s*(\d+)\]:", line)
        if m:
            file_index = int(m.group(1))
            files[file_index] = [None, 0]
            continue
        m = re.match(r'^\s+name: "(.*)"', line)
        if m and file_index is not None:
            files[file_index][0] = m.group(1)
            continue
        m = re.match(r"^\s+dir_index: (\d+)", line)
        if m and file_index is not None:
            files[file_index][1] = int(m.group(1))
            continue
        m = re.match(r"^0x([0-9a-f]{16})\s+(\d+)\s+\d+\s+(\d+)\s+\d+\s+\d+\s*(.*)$", line)
        if m:
            name, d = files.get(int(m.group(3)), ["?", 0])
            path_ = name if name.startswith("/") else os.path.join(directories.get(d, ""), name)
            rows.append((int(m.group(1), 16), path_, int(m.group(2)), "end_sequence" in m.group(4)))
    return rows


# --------------------------------------------------------------- categories

STRING_HEADERS = {"basic_string.h", "basic_string.tcc", "char_traits.h", "stringfwd.h", "string_view",
                  "string_view.tcc", "string_conversions.h", "postypes.h"}
VECTOR_HEADERS = {"stl_vector.h", "vector.tcc", "stl_bvector.h", "stl_uninitialized.h"}
SORT_HEADERS = {"stl_algo.h", "stl_heap.h", "predefined_ops.h", "stl_tempbuf.h"}
DIRECTORIES = ["base", "config", "payload", "install", "ui", "driver", "uninstaller", "platform", "stub"]


def where(path):
    """(group, file) for a source path: a directory of the tree, or the library."""
    if path is None:
        return ("no source named", "(none)")
    if path.startswith(root + "/"):
        rel = path[len(root) + 1:]
        top = rel.split("/")[0]
        return (top if top in DIRECTORIES else "other files of the tree", rel)
    if "/include/c++/" in path:
        base = os.path.basename(path)
        if base in STRING_HEADERS:
            return ("standard library: string", "c++/" + base)
        if base in VECTOR_HEADERS:
            return ("standard library: vector", "c++/" + base)
        if base in SORT_HEADERS:
            return ("standard library: sort", "c++/" + base)
        return ("standard library: other", "c++/" + base)
    if "/mingw-w64/include" in path or "/x86_64-w64-mingw32/include" in path:
        return ("Windows headers' inline functions", "mingw/" + os.path.basename(path))
    return ("other files", path)


def input_group(name, path):
    """What a non-LTO input section of the link is."""
    base = os.path.basename(path)
    if base == "system_functions.obj":
        return ("stub", "stub/system_functions.sh (the generated table)")
    if path.endswith(".obj") and "/CMakeFiles/" in path:
        source = re.sub(r"\.obj$", "", base)
        rel = "stub/" + source
        return ("stub", rel)
    if "libgcc" in path:
        return ("compiler runtime (libgcc)", "libgcc: " + re.sub(r".*\(|\)$", "", base))
    if re.search(r"lib\w+\.a\(", base):
        lib = re.match(r"lib(\w+)\.a", base).group(1)
        return ("jumps to imported functions", "import jump: " + lib)
    if name == "(linker)" or name in (".ctors", ".dtors"):
        return ("linker: constructor lists", "constructor and destructor lists")
    return ("other inputs", base)


# --------------------------------------------------------------- one program


def text_like_u16(unit):
    return unit in (9, 10, 13) or 0x20 <= unit < 0x7F or 0xA0 <= unit < 0x100 or 0x2010 <= unit < 0x2070


def text_like_byte(b):
    return b in (9, 10, 13) or 0x20 <= b < 0x7F


def classify_constants(blob, start, end, into, label_offset=0):
    """Unnamed constants: runs of UTF-16 and ASCII texts, zero fill, the rest."""
    p = start
    while p < end:
        if blob[p] == 0 and (p + 1 >= end or blob[p + 1] == 0 or (p - label_offset) % 2):
            into[p] = "zero fill (alignment)"
            p += 1
            continue
        if (p - label_offset) % 2 == 0:
            q = p
            while q + 1 < end and (blob[q] | blob[q + 1] << 8) and text_like_u16(blob[q] | blob[q + 1] << 8):
                q += 2
            if q > p and q + 1 < end and blob[q] == 0 and blob[q + 1] == 0 and (q - p >= 4 or blob[p + 1] == 0):
                for i in range(p, q + 2):
                    into[i] = "texts in UTF-16"
                p = q + 2
                continue
        q = p
        while q < end and blob[q] and text_like_byte(blob[q]):
            q += 1
        if q > p and q < end and blob[q] == 0 and q - p >= 3:
            for i in range(p, q + 1):
                into[i] = "texts in ASCII"
            p = q + 1
            continue
        into[p] = "numbers and switch tables (neither texts nor addresses)"
        p += 1


def classify_object(content, name):
    if name.startswith("vtable for"):
        return "vtables"
    body = content.rstrip(b"\0")
    if len(body) >= 2:
        if len(body) % 2:
            body += b"\0"
        units = struct.unpack(f"<{len(body) // 2}H", body)
        if all(u == 0 or text_like_u16(u) for u in units) and units[0] and sum(1 for u in units if u) > len(units) // 2:
            return "texts in UTF-16"
        if all(b == 0 or text_like_byte(b) for b in content.rstrip(b"\0")):
            return "texts in ASCII"
    return "tables (named constants)"


def function_code(path, t0, func, home):
    """Each function's instructions, in two forms: exact (calls and data by
    their targets, jumps inside the function by their offset) and shape only
    (no names of targets: the same code made for another class or data)."""
    instructions = collections.defaultdict(list)
    for line in open(path, errors="replace"):
        m = re.match(r"^\s+([0-9a-f]+):\t(.*)$", line)
        if not m:
            continue
        at = int(m.group(1), 16) - t0
        if 0 <= at < len(func) and func[at] is not None:
            instructions[(func[at], home[at][1])].append((at, m.group(2)))
    code = {}
    for key, rows in instructions.items():
        start = rows[0][0]
        exact, shape = [], []
        for at, text in rows:
            text = re.sub(r"-?0x[0-9a-f]+\(%rip\)", "(%rip)", text)
            text = re.sub(r"\s+#\s+", " ", text)

            def target(m):
                address = int(m.group(1), 16) - t0
                if 0 <= address < len(func) and (func[address], home[address][1]) == key:
                    return f"<+{address - start:#x}>"
                return "<" + m.group(2) + ">"
            text = re.sub(r"\b([0-9a-f]{9,16}) <([^>]*)>", target, text)
            exact.append(text)
            shape.append(re.sub(r"<[^+][^>]*>", "<>", text))
        code[key] = ("\n".join(exact), "\n".join(shape))
    return code


def reloc_targets(pe):
    """(RVA, type) of each address the loader fixes up."""
    reloc = section(pe, ".reloc")
    raw = read_rva(pe, reloc["rva"], reloc["vsize"])
    p = 0
    out = []
    while p + 8 <= len(raw):
        page, size = struct.unpack_from("<II", raw, p)
        if size < 8:
            break
        for q in range(p + 8, p + size, 2):
            entry = struct.unpack_from("<H", raw, q)[0]
            out.append((page + (entry & 0xFFF), entry >> 12))
        p += size
    return out


def analyse(program):
    d = os.path.join(scratch, program)
    pe = read_pe(d + ".exe")
    base = pe["base"]
    mapped = read_map(d + ".map")
    symbols = read_symbols(d + ".symbols")
    result = dict(program=program, size=len(pe["data"]), pe=pe)

    # The file: headers, each section and its padding, anything after them.
    rows = []
    pe_at = pe["pe"]
    table_end = pe_at + 24 + pe["optional"] + 40 * pe["n"]
    rows.append(("headers", "DOS header and its stub program", pe_at))
    rows.append(("headers", "PE signature and file header", 24))
    rows.append(("headers", "optional header and data directories", pe["optional"]))
    rows.append(("headers", f"section table ({pe['n']} sections)", 40 * pe["n"]))
    rows.append(("headers", "padding to the file alignment", pe["headers"] - table_end))
    covered = pe["headers"]
    for s in sorted(pe["sections"], key=lambda s: s["raw_at"]):
        if s["raw_size"] == 0:
            continue
        if s["raw_at"] != covered:
            rows.append(("gap", f"bytes between sections before {s['name']}", s["raw_at"] - covered))
        inside = min(s["vsize"], s["raw_size"])
        rows.append((s["name"], "contents", inside))
        rows.append((s["name"], "padding to the file alignment", s["raw_size"] - inside))
        covered = s["raw_at"] + s["raw_size"]
    if covered != len(pe["data"]):
        rows.append(("after", "bytes after the last section (overlay)", len(pe["data"]) - covered))
    if sum(r[2] for r in rows) != len(pe["data"]):
        faults.append(f"{program}: the file's account {sum(r[2] for r in rows)} is not its size {len(pe['data'])}")
    result["file"] = rows

    # .text: per byte, the function it lies in, its home, and the line's file.
    text = section(pe, ".text")
    t0 = base + text["rva"]
    tn = text["vsize"]
    func = [None] * tn
    home = [None] * tn
    line = [None] * tn
    lto = [False] * tn
    code = read_rva(pe, text["rva"], tn)
    for name, address, size, path in mapped[".text"]:
        if size == 0:
            continue
        lo, hi = address - t0, address - t0 + size
        if is_lto(path):
            for i in range(lo, hi):
                lto[i] = True
            continue
        group = input_group(name, path)
        label = best_name(symbols.get(address, [])) or (name.split("$", 1)[1] if "$" in name else name)
        for i in range(lo, hi):
            func[i] = label
            home[i] = group
            line[i] = group
    functions, inlined, objects = read_functions(d + ".info")
    rows_ = read_lines(d + ".line")
    first_line = {}
    for a, path, ln, end in rows_:
        if ln and not end:
            first_line.setdefault(a, path)
    homeless = 0
    for f in functions:
        first = min(a for a, _ in f["ranges"])
        name = best_name(symbols.get(first, [])) or f["name"] or f["linkage"] or f"function at {first:#x}"
        if f["home"] is None and first in first_line:
            # No declaration reached (a clone or a constructor whose origin
            # the link dropped): its home is where its first instruction's
            # line is, the line of its opening.
            f["home"] = first_line[first]
            homeless += 1
        group = where(f["home"])
        for a, b in f["ranges"]:
            for i in range(max(a - t0, 0), min(b - t0, tn)):
                if lto[i]:
                    func[i] = name
                    home[i] = group
    line_no = [None] * tn
    for (a, path, ln, end), nxt in zip(rows_, rows_[1:]):
        if end:
            continue
        for i in range(max(a - t0, 0), min(nxt[0] - t0, tn)):
            if lto[i]:
                line[i] = where(path) if ln else None
                line_no[i] = (path, ln) if ln else None
    text_symbols = sorted(a for a, e in symbols.items() if t0 <= a < t0 + tn and best_name(e))
    import bisect
    for i in range(tn):
        if lto[i] and func[i] is None:
            fill = code[i] in (0x90, 0xCC, 0x00)
            k = bisect.bisect_right(text_symbols, t0 + i) - 1
            if fill:
                home[i] = ("alignment between functions", "(fill)")
            elif k >= 0 and text_symbols[k] - t0 <= i:
                # A function the debug information leaves out (an alias, a thunk).
                func[i] = best_name(symbols[text_symbols[k]])
                home[i] = line[i] if line[i] else ("code outside any function", "(none)")
            else:
                home[i] = ("code outside any function", "(none)")
            line[i] = line[i] or home[i]
        elif lto[i] and line[i] is None:
            line[i] = home[i]
        elif not lto[i] and func[i] is None:
            home[i] = line[i] = ("alignment between input sections", "(fill)")
        if home[i][0] == "alignment between functions":
            line[i] = home[i]
    result["text"] = dict(size=tn, func=func, home=home, line=line, homeless=homeless)
    # The library's code inlined: by the line of ours whose call brought it in
    # (the innermost inlined call made in our code), and by the library's own line.
    call_site = [None] * tn
    for f in inlined:
        if not (f["call"][0] or "").startswith(root + "/"):
            continue
        # The innermost call made in our own code wins.
        for a, b in f["ranges"]:
            for i in range(max(a - t0, 0), min(b - t0, tn)):
                if lto[i]:
                    call_site[i] = f["call"]
    library_by_call, library_by_line = collections.Counter(), collections.Counter()
    for i in range(tn):
        if line[i][0].startswith("standard library") and not home[i][0].startswith("standard library"):
            site = call_site[i]
            library_by_call[(where(site[0])[1], site[1]) if site and site[0] else (home[i][1], None)] += 1
        if line[i][0].startswith("standard library") and line_no[i]:
            library_by_line[(line_no[i][0], line_no[i][1])] += 1
    result["library_by_call"] = library_by_call
    result["library_by_line"] = library_by_line

    # A function is its name and its home: two programs share it when both match.
    result["functions"] = collections.Counter((func[i], home[i][1]) for i in range(tn) if func[i] is not None)
    result["function_home"] = {(func[i], home[i][1]): home[i] for i in range(tn) if func[i] is not None}
    result["code"] = function_code(d + ".asm", t0, func, home)

    # .rdata: the link's inputs, named constants by their content, the rest by runs.
    rdata = section(pe, ".rdata")
    r0 = base + rdata["rva"]
    rn = rdata["vsize"]
    blob = read_rva(pe, rdata["rva"], rn)
    kind = [None] * rn
    lto_named = []
    for name, address, size, path in mapped[".rdata"]:
        if size == 0:
            continue
        lo, hi = address - r0, address - r0 + size
        if "system_functions" in path:
            k = "the system functions' and DLLs' names"
        elif "libuuid" in path:
            k = "COM class and interface ids"
        elif name.startswith(".rdata$.refptr."):
            k = "address slots (.refptr)"
        elif is_lto(path):
            classify_constants(blob, lo, hi, kind)
            starts = sorted(a for a in symbols if lo <= a - r0 < hi and best_name(symbols[a]))
            # A named object's extent: its size in the debug information, else up to the next name.
            lto_named.extend((a - r0, min(e, a + objects.get(a, e - a)) - r0, best_name(symbols[a]))
                             for a, e in zip(starts, starts[1:] + [address + size]))
            continue
        else:
            k = "other inputs: " + os.path.basename(path)
        for i in range(lo, hi):
            kind[i] = k
    fixed = {rva - rdata["rva"] for rva, k in reloc_targets(pe) if k == 10}
    for n_, (lo, hi, name) in enumerate(lto_named):
        if name.startswith("vtable for"):
            # Two words of offset and type, then one address per function (a
            # class of two interfaces has a second such group): up to its last address.
            end = lo + 16
            for at in range(lo + 16, hi - 7, 8):
                if at in fixed:
                    end = at + 8
            lto_named[n_] = (lo, end, name)
            for i in range(lo, end):
                kind[i] = "vtables"
        elif classify_object(blob[lo:hi], name) == "tables (named constants)" and r0 + lo in objects:
            # A table of numbers of known size: its zeros are values too.
            for i in range(lo, hi):
                kind[i] = "numbers and switch tables (neither texts nor addresses)"
    for rva, kind_ in reloc_targets(pe):
        if kind_ == 10 and 0 <= rva - rdata["rva"] < rn:
            for i in range(rva - rdata["rva"], min(rva - rdata["rva"] + 8, rn)):
                if kind[i] != "vtables" and kind[i] != "address slots (.refptr)":
                    kind[i] = "addresses in tables (of texts, of functions)"
    for i in range(rn):
        if kind[i] is None:
            kind[i] = "alignment between input sections"
    rdata_names = []
    for lo, hi, name in lto_named:
        rdata_names.append((hi - lo, name, collections.Counter(kind[lo:hi])))
    result["rdata"] = dict(size=rn, kinds=collections.Counter(kind), named=rdata_names)

    # .data and .bss: the link's inputs and the named objects in them.
    for sname in (".data", ".bss"):
        s = section(pe, sname)
        if s is None:
            continue
        s0 = base + s["rva"]
        parts = collections.Counter()
        named = collections.Counter()
        covered = 0
        for name, address, size, path in mapped[sname]:
            if size == 0:
                continue
            covered += size
            if "system_functions" in path:
                parts["the system functions' slots (address and name)"] += size
            elif is_lto(path):
                starts = sorted(a for a in symbols if address <= a < address + size and best_name(symbols[a]))
                if not starts or starts[0] != address:
                    parts["unnamed objects"] += (starts[0] if starts else address + size) - address
                for a, e in zip(starts, starts[1:] + [address + size]):
                    named[best_name(symbols[a])] += e - a
                    parts["named objects"] += e - a
            else:
                parts["other inputs: " + os.path.basename(path)] += size
        if covered != s["vsize"]:
            parts["alignment between input sections"] += s["vsize"] - covered
        result[sname] = dict(size=s["vsize"], parts=parts, named=named)

    # .idata: per DLL, its descriptor, lookup and address tables, names.
    idata = section(pe, ".idata")
    i0, n_ = idata["rva"], idata["vsize"]
    owner = [None] * n_

    def mark(rva, size, who):
        for i in range(rva - i0, rva - i0 + size):
            if 0 <= i < n_:
                owner[i] = who

    imports = collections.OrderedDict()
    at = pe["directories"][1][0]
    while True:
        ilt, _, _, name_rva, iat = struct.unpack("<IIIII", read_rva(pe, at, 20))
        if not (ilt or name_rva or iat):
            mark(at, 20, ("", "the closing empty descriptor"))
            break
        dll = read_rva(pe, name_rva, 256).split(b"\0")[0].decode()
        imports[dll] = []
        mark(at, 20, (dll, "descriptor"))
        mark(name_rva, len(dll) + 1 + (len(dll) + 1) % 2, (dll, "the DLL's name"))
        k = 0
        while True:
            entry = struct.unpack("<Q", read_rva(pe, ilt + 8 * k, 8))[0]
            mark(ilt + 8 * k, 8, (dll, "lookup table"))
            mark(iat + 8 * k, 8, (dll, "address table"))
            if entry == 0:
                break
            if not entry >> 63:
                fn = read_rva(pe, entry + 2, 256).split(b"\0")[0].decode()
                imports[dll].append(fn)
                length = 2 + len(fn) + 1
                mark(entry, length + length % 2, (dll, "hints and names"))
            k += 1
        at += 20
    for name, address, size, path in mapped[".idata"]:
        m = re.search(r"lib(\w+)\.a\((\w+)\.o\)", path)
        if not m:
            continue
        dll = next((d for d in imports if d.lower().split(".")[0] == m.group(1).lower()), None)
        for i in range(address - base - i0, address - base - i0 + size):
            if dll and 0 <= i < n_ and owner[i] is None:
                owner[i] = (dll, "the import library's words for each function (unread)")
    per_dll = collections.OrderedDict()
    for o in owner:
        key = o[0] if o else ""
        per_dll.setdefault(key, collections.Counter())[o[1] if o else "alignment"] += 1
    result["idata"] = dict(size=n_, per_dll=per_dll, imports=imports)

    # .rsrc: directories, entries and data per resource type.
    rsrc = section(pe, ".rsrc")
    s0, sn = rsrc["rva"], rsrc["vsize"]
    raw = read_rva(pe, s0, sn)
    rowner = [None] * sn
    type_names = {3: "icon", 14: "icon group", 16: "version", 24: "manifest", 10: "raw data (the stub's marker)",
                  6: "string table"}

    def rmark(lo, size, who):
        for i in range(lo, lo + size):
            if 0 <= i < sn:
                rowner[i] = who

    def entry_name(value):
        if value >> 31:
            off = value & 0x7FFFFFFF
            length = struct.unpack_from("<H", raw, off)[0]
            return raw[off + 2:off + 2 + 2 * length].decode("utf-16-le"), off, 2 + 2 * length
        return value, None, 0

    def walk(off, level, who):
        named, ids = struct.unpack_from("<HH", raw, off + 12)
        rmark(off, 16 + 8 * (named + ids), (who or "the root directory", "directory tables"))
        for e in range(named + ids):
            value, target = struct.unpack_from("<II", raw, off + 16 + 8 * e)
            name, name_at, name_size = entry_name(value)
            mine = who
            if level == 0:
                mine = type_names.get(name, f"type {name}") if isinstance(name, int) else f"type {name}"
            if name_at is not None:
                rmark(name_at, name_size, (mine, "names"))
            if target >> 31:
                walk(target & 0x7FFFFFFF, level + 1, mine)
            else:
                data_rva, size = struct.unpack_from("<II", raw, target)
                rmark(target, 16, (mine, "data entries"))
                rmark(data_rva - s0, size, (mine, "data"))
    walk(0, 0, None)
    per_type = collections.OrderedDict()
    for o in rowner:
        key = o[0] if o else "alignment between resources"
        per_type.setdefault(key, collections.Counter())[o[1] if o else "alignment"] += 1
    result["rsrc"] = dict(size=sn, per_type=per_type)

    # .reloc: block headers and the addresses fixed up, by the section they lie in.
    reloc = section(pe, ".reloc")
    rraw = read_rva(pe, reloc["rva"], reloc["vsize"])
    p = 0
    parts = collections.Counter()
    while p + 8 <= len(rraw):
        page, size = struct.unpack_from("<II", rraw, p)
        if size < 8:
            break
        parts["block headers (one per 4 KB page)"] += 8
        for q in range(p + 8, p + size, 2):
            entry = struct.unpack_from("<H", rraw, q)[0]
            if entry >> 12 == 0:
                parts["padding entries (a block holds an even count)"] += 2
                continue
            target = page + (entry & 0xFFF)
            s = next((s["name"] for s in pe["sections"] if s["rva"] <= target < s["rva"] + s["vsize"]), "?")
            parts[f"addresses in {s}"] += 2
        p += size
    if p != len(rraw):
        parts["after the last block"] += len(rraw) - p
    result["reloc"] = dict(size=reloc["vsize"], parts=parts)

    return result


# ------------------------------------------------------------------ printing

results = {p: analyse(p) for p in programs}


def n(v):
    return f"{v:,}" if v else "-"


def table(title, rows, columns, total_label="total", totals=None):
    """rows: (label, [values per column]); prints a total row that must add up."""
    width = max([len(r[0]) + 2 for r in rows] + [len(total_label) + 2])
    print(f"\n{title}")
    print(f"{'':<{width}} " + " ".join(f"{c:>12}" for c in columns))
    for label, values in rows:
        print(f"  {label:<{width - 2}} " + " ".join(f"{n(v):>12}" for v in values))
    sums = [sum(r[1][i] for r in rows) for i in range(len(columns))]
    print(f"  {total_label:<{width - 2}} " + " ".join(f"{s:>12,}" for s in sums))
    if totals is not None:
        for c, s, t in zip(columns, sums, totals):
            if s != t:
                faults.append(f"{title} ({c}): the rows add up to {s}, not {t}")


def merged(keys_per_program, order=None):
    keys = []
    for ks in keys_per_program:
        for k in ks:
            if k not in keys:
                keys.append(k)
    if order:
        keys.sort(key=lambda k: (order.index(k) if k in order else len(order), k))
    return keys


columns = [p + ".exe" for p in programs]

print("Every byte of the two programs (bench/program_accounting.sh): the build's own files, "
      "read with the symbols and debug information of the same link.")

# The file.
file_rows = collections.OrderedDict()
for p in programs:
    for s, what, size in results[p]["file"]:
        label = f"{s} {what}" if s not in ("headers", "gap", "after") else f"{s}: {what}"
        file_rows.setdefault(label, {})[p] = size
table("The file, section by section (bytes in the file)",
      [(k, [v.get(p, 0) for p in programs]) for k, v in file_rows.items()], columns,
      "the file's size", [results[p]["size"] for p in programs])

mem_rows = []
names = merged([[s["name"] for s in results[p]["pe"]["sections"]] for p in programs])
for name in names:
    mem_rows.append((name, [(section(results[p]["pe"], name) or {}).get("vsize", 0) for p in programs]))
table("Each section's bytes in memory (.bss has none in the file)", mem_rows, columns, "in memory")
print("  bytes to take out of a section for the file to be 512 bytes smaller (512 less its padding; a section of one step has none):")
for p in programs:
    steps = [f"{s['name']} {s['vsize'] - (s['raw_size'] - 512):,}" for s in results[p]["pe"]["sections"]
             if s["raw_size"] and s["vsize"] > s["raw_size"] - 512 > 0]
    print(f"    {p}.exe: " + ", ".join(steps))

# .text by directory, both views.
group_order = DIRECTORIES + ["other files of the tree", "standard library: string", "standard library: vector",
                             "standard library: sort", "standard library: other",
                             "Windows headers' inline functions", "compiler runtime (libgcc)",
                             "jumps to imported functions", "linker: constructor lists",
                             "alignment between functions", "alignment between input sections",
                             "code outside any function", "no source named", "other files", "other inputs"]
tcols = []
for p in programs:
    tcols += [f"{p[:5]}: home", f"{p[:5]}: line"]
counts = {}
for p in programs:
    t = results[p]["text"]
    counts[(p, "home")] = collections.Counter(h[0] for h in t["home"])
    counts[(p, "line")] = collections.Counter(h[0] for h in t["line"])
keys = merged([counts[k].keys() for k in counts], group_order)
table(".text by where it came from: the function's home, and the line each byte was compiled from",
      [(k, [counts[(p, v)][k] for p in programs for v in ("home", "line")]) for k in keys], tcols,
      ".text", [results[p]["text"]["size"] for p in programs for _ in (0, 1)])

print("  (a function's home is the file of its definition in the debug information; for " +
      ", ".join(f"{results[p]['text']['homeless']} of {p}.exe's" for p in programs) +
      " functions it names none, and the file of their first instruction's line stands in)")
files = {}
for p in programs:
    t = results[p]["text"]
    files[(p, "home")] = collections.Counter(h[1] for h in t["home"])
    files[(p, "line")] = collections.Counter(h[1] for h in t["line"])
keys = merged([files[k].keys() for k in files])
keys.sort(key=lambda k: -max(files[(p, v)][k] for p in programs for v in ("home", "line")))
table(".text per source file (the same two views)",
      [(k, [files[(p, v)][k] for p in programs for v in ("home", "line")]) for k in keys], tcols,
      ".text", [results[p]["text"]["size"] for p in programs for _ in (0, 1)])

# .rdata, .data, .bss.
kinds = merged([results[p]["rdata"]["kinds"].keys() for p in programs],
               ["texts in UTF-16", "texts in ASCII", "addresses in tables (of texts, of functions)", "vtables",
                "the system functions' and DLLs' names", "COM class and interface ids", "address slots (.refptr)",
                "numbers and switch tables (neither texts nor addresses)", "zero fill (alignment)"])
table(".rdata (texts and tables told apart by their content where no symbol names them)",
      [(k, [results[p]["rdata"]["kinds"][k] for p in programs]) for k in kinds], columns,
      ".rdata", [results[p]["rdata"]["size"] for p in programs])
for p in programs:
    named = results[p]["rdata"]["named"]
    if named:
        print(f"  {p}.exe's named constants in .rdata, largest first (their size, else the bytes up to the next name; "
              "what they hold):")
        for size, name, kinds_ in sorted(named, key=lambda x: -x[0])[:max(count // 2, 12)]:
            held = ", ".join(f"{k.split(' (')[0]} {v:,}" for k, v in kinds_.most_common())
            print(f"    {size:>7,}  {name[:70]:<70} {held}")

for sname in (".data", ".bss"):
    parts = merged([results[p][sname]["parts"].keys() for p in programs if sname in results[p]])
    table(sname, [(k, [results[p][sname]["parts"][k] if sname in results[p] else 0 for p in programs]) for k in parts],
          columns, sname, [results[p][sname]["size"] if sname in results[p] else 0 for p in programs])
    for p in programs:
        named = results[p].get(sname, {}).get("named")
        if named:
            print(f"  {p}.exe's named objects in {sname}: " +
                  ", ".join(f"{name[:60]} {size:,}" for name, size in sorted(named.items(), key=lambda x: -x[1])[:8]))

# .idata.
rows = []
dlls = merged([results[p]["idata"]["per_dll"].keys() for p in programs])
for dll in dlls:
    label = dll or "closing descriptor and alignment"
    counts_ = [len(results[p]["idata"]["imports"].get(dll, [])) for p in programs]
    if dll:
        label += " (" + ", ".join(f"{c} functions" for c in counts_) + ")"
    rows.append((label, [sum(results[p]["idata"]["per_dll"].get(dll, {}).values()) for p in programs]))
table(".idata per DLL (descriptor, lookup and address tables, hints and names)", rows, columns, ".idata",
      [results[p]["idata"]["size"] for p in programs])
for p in programs:
    for dll, fns in results[p]["idata"]["imports"].items():
        print(f"  {p}.exe from {dll}: {', '.join(fns)}")

# .rsrc.
types = merged([results[p]["rsrc"]["per_type"].keys() for p in programs])
rows = []
for t in types:
    for part in ("data", "data entries", "directory tables", "names", "alignment"):
        v = [results[p]["rsrc"]["per_type"].get(t, {}).get(part, 0) for p in programs]
        if any(v):
            rows.append((f"{t}: {part}", v))
table(".rsrc per resource type", rows, columns, ".rsrc", [results[p]["rsrc"]["size"] for p in programs])

parts = merged([results[p]["reloc"]["parts"].keys() for p in programs])
table(".reloc (2 bytes per address the loader fixes up)",
      [(k, [results[p]["reloc"]["parts"][k] for p in programs]) for k in parts], columns, ".reloc",
      [results[p]["reloc"]["size"] for p in programs])

# Sharing: the same function in both programs.
a, b = (results[p]["functions"] for p in programs)
shared = set(a) & set(b)
print("\nWhat the programs share (a function of the same name in both) and what is their own:")
print(f"  {'':<52} {'functions':>10} {'stub.exe':>10} {'uninstaller':>12}")
same = [f for f in shared if a[f] == b[f]]
print(f"  {'in both, of the same size':<52} {len(same):>10,} {sum(a[f] for f in same):>10,} {sum(b[f] for f in same):>12,}")
diff = [f for f in shared if a[f] != b[f]]
print(f"  {'in both, of other sizes (inlined otherwise)':<52} {len(diff):>10,} {sum(a[f] for f in diff):>10,} {sum(b[f] for f in diff):>12,}")
own_a = [f for f in a if f not in shared]
own_b = [f for f in b if f not in shared]
print(f"  {'only in stub.exe':<52} {len(own_a):>10,} {sum(a[f] for f in own_a):>10,} {'-':>12}")
print(f"  {'only in uninstaller.exe':<52} {len(own_b):>10,} {'-':>10} {sum(b[f] for f in own_b):>12,}")
print("  by directory of the function's home (bytes in both / own):")
by_dir = collections.defaultdict(lambda: [0, 0, 0, 0])
for i, p in enumerate(programs):
    counter = results[p]["functions"]
    for f, size in counter.items():
        g = results[p]["function_home"][f][0]
        by_dir[g][2 * i + (0 if f in shared else 1)] += size
print(f"    {'':<44} {'stub: both':>11} {'stub: own':>10} {'unin.: both':>11} {'unin.: own':>10}")
for g in merged([by_dir.keys()], group_order):
    v = by_dir[g]
    print(f"    {g:<44} {n(v[0]):>11} {n(v[1]):>10} {n(v[2]):>11} {n(v[3]):>10}")

# The library's code inlined into ours.
source_lines = {}


def source_line(path, number):
    if path not in source_lines:
        try:
            source_lines[path] = open(path, errors="replace").read().split("\n")
        except OSError:
            source_lines[path] = []
    text = source_lines[path]
    return text[number - 1].strip() if number and 0 < number <= len(text) else ""


for view, title in (("library_by_call", "The library's code inlined into ours (the line view's string, vector, sort "
                                        "and other code), by the call of ours that brought it in"),
                    ("library_by_line", "The same bytes by the library's own line")):
    merged_ = collections.defaultdict(lambda: [0, 0])
    for i, p in enumerate(programs):
        for key, v in results[p][view].items():
            merged_[key][i] += v
    print(f"\n{title}:")
    print(f"  {'':<52} {'stub':>7} {'unin.':>7}")
    for key, v in sorted(merged_.items(), key=lambda x: -(x[1][0] + x[1][1]))[:max(count, 25)]:
        if view == "library_by_call":
            place = f"{key[0]}:{key[1]}" if key[1] else f"{key[0]} (no call inlined)"
            text = source_line(os.path.join(root, key[0]), key[1]) if key[1] else ""
        else:
            place = f"c++/{os.path.basename(key[0])}:{key[1]}"
            text = source_line(key[0], key[1])
        print(f"  {place[:52]:<52} {n(v[0]):>7} {n(v[1]):>7}  {text[:70]}")
    total = [sum(v[i] for v in merged_.values()) for i in (0, 1)]
    print(f"  {'all of them':<52} {total[0]:>7,} {total[1]:>7,}")

# The same code twice: within a program (one copy would do), and in both
# programs under other names (the same source made for two classes).
print("\nThe same code more than once (functions of 32 bytes or more):")
for p in programs:
    groups = collections.defaultdict(list)
    for key, (exact, _) in results[p]["code"].items():
        if results[p]["functions"][key] >= 32:
            groups[exact].append(key)
    twice = [g for g in groups.values() if len(g) > 1]
    spare = sum(results[p]["functions"][k] for g in twice for k in g[1:])
    print(f"  in {p}.exe: {len(twice)} sets of identical functions; one of each would save {spare:,} bytes")
    for g in sorted(twice, key=lambda g: -results[p]["functions"][g[0]] * (len(g) - 1))[:10]:
        print(f"    {len(g)} x {results[p]['functions'][g[0]]:>5,}  " + "; ".join(k[0][:60] for k in g[:3]))
for p in programs:
    groups = collections.defaultdict(list)
    for key, (_, shape) in results[p]["code"].items():
        if results[p]["functions"][key] >= 32:
            groups[shape].append(key)
    alike = [g for g in groups.values() if len(g) > 1]
    spare = sum(results[p]["functions"][k] for g in alike for k in g[1:])
    print(f"  in {p}.exe, the same instructions with other targets (a template made for two types, ...): "
          f"{len(alike)} sets, {spare:,} bytes beyond one of each")
    for g in sorted(alike, key=lambda g: -results[p]["functions"][g[0]] * (len(g) - 1))[:6]:
        print(f"    {len(g)} x {results[p]['functions'][g[0]]:>5,}  " + "; ".join(k[0][:60] for k in g[:3]))
shapes = collections.defaultdict(lambda: ([], []))
for i, p in enumerate(programs):
    for key, (_, shape) in results[p]["code"].items():
        if results[p]["functions"][key] >= 32:
            shapes[shape][i].append(key)
renamed = [(x, y) for x, y in shapes.values() if x and y and not set(x) & set(y)]
print(f"  in both programs under other names (the same instructions, other targets): {len(renamed)} functions, "
      f"{sum(results['stub']['functions'][x[0]] for x, _ in renamed):,} bytes in each")
for x, y in sorted(renamed, key=lambda r: -results["stub"]["functions"][r[0][0]])[:12]:
    print(f"    {results['stub']['functions'][x[0]]:>5,}  {x[0][0][:56]}  /  {y[0][0][:56]}")

# The largest functions.
for p in programs:
    counter = results[p]["functions"]
    other = results[programs[1 - programs.index(p)]]["functions"]
    listed = sorted(counter.items(), key=lambda x: -x[1])
    if count:
        listed = listed[:count]
    print(f"\n{p}.exe's functions, largest first (bytes from the first to the last instruction; "
          f"'both' when the other program has it too):")
    for f, size in listed:
        print(f"  {size:>7,}  {'both' if f in other else 'own ':<4}  {f[1][:40]:<40} {f[0][:90]}")

# What the largest functions are made of: their bytes by the line's file.
for p in programs:
    t = results[p]["text"]
    made = collections.defaultdict(collections.Counter)
    for i in range(t["size"]):
        if t["func"][i] is not None:
            made[(t["func"][i], t["home"][i][1])][t["line"][i][1]] += 1
    print(f"\n{p}.exe's ten largest functions by the file each byte's line is in (the code inlined into them):")
    for f, size in sorted(results[p]["functions"].items(), key=lambda x: -x[1])[:10]:
        parts = made[f].most_common()
        shown = ", ".join(f"{file_} {v:,}" for file_, v in parts[:6])
        rest = sum(v for _, v in parts[6:])
        print(f"  {size:>7,}  {f[0][:60]}: {shown}" + (f", {len(parts) - 6} more files {rest:,}" if rest else ""))

if faults:
    print("\nThe accounting does not add up:", file=sys.stderr)
    for f in faults:
        print("  " + f, file=sys.stderr)
    sys.exit(1)
