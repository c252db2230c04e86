"""Looks for secrets where they must never be: in the program's output, its log database, an exported
log, and any file that another user could read.

A secret is given as a value and a label; the scan looks for the whole value and, for long values, for
the pieces that would still give it away when only part of it was written (the lines of a PEM body,
the parts of a JWT other than its header, 32-character slices of long Base64 text).
"""

import base64
import os
import re
import stat


def pieces(value):
    """The texts whose presence would show the secret."""
    value = value.strip()
    if len(value) < 6:
        return []  # too short to tell apart from ordinary text
    found = {value}
    if value.startswith("-----BEGIN"):
        body = [line for line in value.splitlines() if line and not line.startswith("-----")
                and ":" not in line]
        found.update(line for line in body if len(line) >= 16)
        joined = "".join(body)
        found.update(joined[i:i + 32] for i in range(0, max(len(joined) - 32, 0), 32))
    elif re.fullmatch(r"[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+", value):
        # A JWT: the payload and the signature identify it, the header is the same for many tokens.
        found.update(part for part in value.split(".")[1:] if len(part) >= 16)
    elif len(value) > 64 and re.fullmatch(r"[A-Za-z0-9+/=\s]+", value):
        joined = re.sub(r"\s", "", value)
        found.update(joined[i:i + 32] for i in range(0, len(joined) - 32, 32))
    return sorted(found)


class SecretScan:
    def __init__(self):
        self.secrets = {}  # label -> value

    def add(self, label, value):
        if value and value.strip():
            self.secrets[label] = value

    def add_pem_blocks(self, label, text):
        for index, block in enumerate(re.findall(r"-----BEGIN [^-]+-----.*?-----END [^-]+-----", text, re.S)):
            self.add(f"{label} #{index + 1}", block)

    def _needles(self):
        for label, value in self.secrets.items():
            for piece in pieces(value):
                yield label, piece

    def find_in_text(self, text):
        """The labels of the secrets that appear in the text."""
        hits = set()
        escaped = text.replace("\\/", "/").replace("\\n", "\n")
        for label, piece in self._needles():
            if piece in text or piece in escaped:
                hits.add(label)
        return sorted(hits)

    def find_in_file(self, path):
        with open(path, "rb") as file:
            data = file.read()
        text = data.decode("utf-8", "replace")
        hits = set(self.find_in_text(text))
        # Also in Base64, as a leak into a binary or encoded file would be.
        for label, value in self.secrets.items():
            encoded = base64.b64encode(value.strip().encode()).decode()
            if len(encoded) >= 16 and encoded[4:-4] in text:
                hits.add(label + " (Base64)")
        return sorted(hits)


    def find_in_memory(self, pid, labels=None, passed_on=None, places=None, mappings=None):
        """The labels of the secrets (or of those named) whose pieces lie anywhere in the readable
        memory of the process, as UTF-8 or as UTF-16 (QString). Needs the right to read
        /proc/PID/mem: the same user and a dumpable process (a development build), or root.

        `passed_on` maps a label to the name under which the program hands the secret to another
        process in a D-Bus message: a copy that follows that name closely (a dictionary entry of a
        serialized message, in a buffer of the bus library) is reported under "LABEL (in a D-Bus
        message)" instead of LABEL; any other copy still counts as LABEL.

        `places`, when given, is a list that receives (label, address) of every copy of each piece
        searched for (a copy in the overlap of two pieces of a mapping may appear twice).

        `mappings`, when given, limits the search to the mappings of those names ("[heap]": the
        main thread's heap with the C library's allocator; other threads allocate from arenas of
        anonymous mappings)."""
        passed_on = passed_on or {}
        needles = []
        per_label = {}
        for label, piece in self._needles():
            # A few pieces of each secret tell as much as all of them, at a fraction of the time.
            if (labels is None or label in labels) and per_label.get(label, 0) < 3:
                per_label[label] = per_label.get(label, 0) + 1
                needles.append((label, piece.encode()))
                needles.append((label, piece.encode("utf-16-le")))
        hits = set()
        overlap = max((len(needle) for _, needle in needles), default=1) - 1
        regions = list(_memory_regions(pid))
        shadow = _sanitizer_shadow(regions)
        with open(f"/proc/{pid}/mem", "rb", 0) as mem:
            for region in regions:
                # The process's own memory only: heap, stacks and anonymous maps, not mapped files;
                # nothing that holds no page (never touched, all zeros); not the sanitizer's shadow.
                name = region["name"]
                if (mappings is not None and name not in mappings) or \
                        "r" not in region["mode"] or (name and not name.startswith("[")) or \
                        name in ("[vvar]", "[vsyscall]") or region["held"] == 0 or \
                        (shadow and shadow[0] <= region["start"] and region["end"] <= shadow[1]):
                    continue
                for at, data in _region_pieces(mem, region["start"], region["end"], overlap):
                    for label, needle in needles:
                        if places is not None:
                            offset = data.find(needle)
                            while offset >= 0:
                                places.append((label, at + offset))
                                offset = data.find(needle, offset + 1)
                        if label in hits or needle not in data:
                            continue
                        if label not in passed_on:
                            hits.add(label)
                            continue
                        hits.update(_placed_copies(data, needle, label, passed_on[label].encode()))
        return sorted(hits)


def _placed_copies(data, needle, label, name):
    """The labels for each copy of `needle` in `data`: LABEL (in a D-Bus message) when the entry's
    name lies in the 64 bytes before it, else LABEL."""
    found = set()
    at = data.find(needle)
    while at >= 0:
        found.add(f"{label} (in a D-Bus message)" if name in data[max(at - 64, 0):at] else label)
        at = data.find(needle, at + 1)
    return found


def _memory_regions(pid):
    """The mappings of the process (/proc/PID/smaps): start, end, mode, name and the kilobytes it
    holds in memory or in swap."""
    regions = []
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if re.fullmatch(r"[0-9a-f]+-[0-9a-f]+", fields[0]):
                start, end = (int(x, 16) for x in fields[0].split("-"))
                regions.append({"start": start, "end": end, "mode": fields[1],
                                "name": fields[5] if len(fields) > 5 else "", "held": 0})
            elif fields[0] in ("Rss:", "Swap:") and regions:
                regions[-1]["held"] += int(fields[1])
    return regions


# AddressSanitizer on x86-64 keeps one shadow byte per eight bytes of memory at (address >> 3) +
# 0x7fff8000; the shadow of the whole address space is [0x7fff8000, 0x10007fff8000). It holds only
# the sanitizer's bookkeeping (which bytes are addressable), never the program's data, and it is
# terabytes of mostly untouched address space.
_SHADOW_OFFSET = 0x7fff8000
_SHADOW_END = 0x10007fff8000


def _sanitizer_shadow(regions):
    """The address range of AddressSanitizer's shadow memory when the process has one (a mapping that
    holds the shadow offset and reaches into the shadow: the low shadow, which the sanitizer maps from
    the page before the offset), else None."""
    for region in regions:
        if region["start"] <= _SHADOW_OFFSET < region["end"] and region["end"] <= _SHADOW_END:
            return (region["start"], _SHADOW_END)
    return None


# How much of a region is read at once; each piece overlaps the previous one by the longest needle,
# so nothing that straddles two pieces is missed.
_PIECE = 64 << 20


def _region_pieces(mem, start, end, overlap):
    """The contents of one mapping of /proc/PID/mem, in bounded pieces (a region may be larger than
    the memory this script may take), each with the address of its first byte. A piece the kernel
    refuses is left out, the rest of the region is still read."""
    position = start
    tail = b""
    while position < end:
        size = min(_PIECE, end - position)
        try:
            mem.seek(position)
            data = mem.read(size)
        except (OSError, OverflowError, ValueError):
            data = None
        position += size
        if not data:
            tail = b""
            continue
        yield position - size - len(tail), tail + data
        tail = data[-overlap:] if overlap > 0 else b""


def readable_by_others(path, root):
    """True when a user other than the owner could read the file: the file has a read bit for its
    group or for others, and every folder from root down to it can be passed by that class."""
    mode = os.stat(path).st_mode
    for read_bit, pass_bit in ((stat.S_IROTH, stat.S_IXOTH), (stat.S_IRGRP, stat.S_IXGRP)):
        if not mode & read_bit:
            continue
        folder = os.path.dirname(path)
        passable = True
        while len(folder) > len(root):
            if not os.stat(folder).st_mode & pass_bit:
                passable = False
                break
            folder = os.path.dirname(folder)
        if passable:
            return True
    return False


def files_readable_by_others(root, exclude=()):
    for folder, folders, files in os.walk(root):
        folders[:] = [name for name in folders if os.path.join(folder, name) not in exclude]
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            if readable_by_others(path, root):
                yield path
