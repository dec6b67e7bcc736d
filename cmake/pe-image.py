#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What a host relies on in WavDecoder.dll, read from the PE headers.

    pe-image.py check DLL ARCH VERSION   ARCH: x86, x64 or arm64
    pe-image.py finish DLL               after lld-link 14: exports from 1, and the checksum

`check` reads the image the way the Windows loader does (DOS header, COFF
header, optional header, data directories, section table) and holds it to
its promises: a DLL for ARCH (PE32 for x86, PE32+ otherwise); exactly the
eight entry points exported, numbered from ordinal 1 with no empty slot
(what link.exe and GNU ld write, and what many PE tools assume); KERNEL32.dll its only DLL, with exactly its
four file calls (so no C runtime and no stack probe); relocatable
(DYNAMIC_BASE, relocations not stripped, and a relocation table on x86,
whose code holds absolute addresses), NX_COMPAT, NO_SEH on x86,
HIGH_ENTROPY_VA on 64-bit; no section both writable and executable; a valid
checksum; and a VERSIONINFO resource whose file version is VERSION.
It prints what it found and exits 1 at the first promise broken.
"""
import struct
import sys

ENTRY_POINTS = sorted("ZOLNDecoder_" + name for name in (
    "TestFile", "OpenFile", "GetFrequency", "GetBit", "GetChannel", "GetSampleLength", "Decode", "CloseFile"))
KERNEL32_CALLS = sorted(["CloseHandle", "CreateFileW", "ReadFile", "SetFilePointer"])
MACHINES = {"x86": (0x014C, 0x10B), "x64": (0x8664, 0x20B), "arm64": (0xAA64, 0x20B)}  # machine, magic

# Offsets in the optional header where PE32 and PE32+ differ.
DIRECTORIES_AT = {0x10B: 96, 0x20B: 112}
CHECKSUM_AT = 64  # the same in both
DLL_CHARACTERISTICS_AT = 70
EXPORTS, IMPORTS, RESOURCES, RELOCATIONS, DELAY_IMPORTS = 0, 1, 2, 5, 13

DYNAMIC_BASE, NX_COMPAT, NO_SEH, HIGH_ENTROPY_VA = 0x40, 0x100, 0x400, 0x20
FILE_RELOCS_STRIPPED, FILE_EXECUTABLE, FILE_DLL = 0x1, 0x2, 0x2000
SECTION_EXECUTE, SECTION_WRITE = 0x20000000, 0x80000000
RT_VERSION, FIXED_FILE_INFO_SIGNATURE = 16, 0xFEEF04BD


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            fail("no DOS header")
        self.pe = self.u32(0x3C)
        if data[self.pe:self.pe + 4] != b"PE\0\0":
            fail("no PE signature")
        coff = self.pe + 4
        self.machine, self.section_count = self.u16(coff), self.u16(coff + 2)
        optional_size, self.file_flags = self.u16(coff + 16), self.u16(coff + 18)
        self.optional = coff + 20
        self.magic = self.u16(self.optional)
        if self.magic not in DIRECTORIES_AT:
            fail(f"optional header magic {self.magic:#x} is neither PE32 nor PE32+")
        self.checksum_offset = self.optional + CHECKSUM_AT
        self.dll_flags = self.u16(self.optional + DLL_CHARACTERISTICS_AT)
        directories = self.optional + DIRECTORIES_AT[self.magic]
        count = self.u32(directories - 4)
        self.directories = [(self.u32(directories + 8 * i), self.u32(directories + 8 * i + 4)) for i in range(count)]
        table = self.optional + optional_size
        self.sections = []
        for i in range(self.section_count):
            at = table + 40 * i
            name = data[at:at + 8].rstrip(b"\0").decode("ascii", "replace")
            size, address, raw_size, raw_at = struct.unpack_from("<4I", data, at + 8)
            self.sections.append((name, address, max(size, raw_size), raw_at, self.u32(at + 36)))

    def u16(self, at):
        return struct.unpack_from("<H", self.data, at)[0]

    def u32(self, at):
        return struct.unpack_from("<I", self.data, at)[0]

    def offset(self, rva):
        """The file offset of a relative virtual address."""
        for _, address, size, raw_at, _ in self.sections:
            if address <= rva < address + size:
                return raw_at + rva - address
        fail(f"address {rva:#x} lies in no section")

    def string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def directory(self, index):
        """(file offset, size) of a data directory; size 0 when absent."""
        if index >= len(self.directories) or self.directories[index][1] == 0:
            return None, 0
        rva, size = self.directories[index]
        return self.offset(rva), size

    def exports(self):
        at, _ = self.directory(EXPORTS)
        if at is None:
            return []
        name_count, names = self.u32(at + 24), self.u32(at + 32)
        return [self.string(self.u32(self.offset(names) + 4 * i)) for i in range(name_count)]

    def export_numbering(self):
        """(ordinal base, the address table's entries, the address slot of
        each name) of the export directory."""
        at, _ = self.directory(EXPORTS)
        if at is None:
            return None, [], []
        base, function_count, name_count = self.u32(at + 16), self.u32(at + 20), self.u32(at + 24)
        functions, ordinals = self.offset(self.u32(at + 28)), self.offset(self.u32(at + 36))
        addresses = [self.u32(functions + 4 * i) for i in range(function_count)]
        slots = [self.u16(ordinals + 2 * i) for i in range(name_count)]
        return base, addresses, slots

    def imports(self):
        """{DLL name: [function names]} from the import descriptors."""
        at, _ = self.directory(IMPORTS)
        found = {}
        thunk_size = 4 if self.magic == 0x10B else 8
        ordinal_bit = 1 << (8 * thunk_size - 1)
        while at is not None:
            lookup, name, first_thunk = self.u32(at), self.u32(at + 12), self.u32(at + 16)
            if name == 0:
                break
            thunk = self.offset(lookup or first_thunk)
            calls = found.setdefault(self.string(name), [])
            while True:
                entry = int.from_bytes(self.data[thunk:thunk + thunk_size], "little")
                if entry == 0:
                    break
                calls.append(f"#{entry & 0xFFFF}" if entry & ordinal_bit else self.string(entry + 2))  # past the hint
                thunk += thunk_size
            at += 20
        return found

    def file_version(self):
        """The VERSIONINFO's file version as "major.minor.patch", or None."""
        base, _ = self.directory(RESOURCES)
        if base is None:
            return None

        def entries(directory):
            named, numbered = self.u16(directory + 12), self.u16(directory + 14)
            return [(self.u32(directory + 16 + 8 * i), self.u32(directory + 20 + 8 * i))
                    for i in range(named + numbered)]

        # Three levels, type / name / language; the last points at the data.
        versions = [target for ident, target in entries(base) if ident == RT_VERSION]
        if not versions:
            return None
        target = versions[0]
        while target & 0x80000000:
            target = entries(base + (target & 0x7FFFFFFF))[0][1]
        data = self.offset(self.u32(base + target))
        # VS_VERSIONINFO: three 16-bit words, "VS_VERSION_INFO" in UTF-16 with
        # its terminator, padding to 32 bits, then VS_FIXEDFILEINFO.
        fixed = data + 6 + 2 * (len("VS_VERSION_INFO") + 1)
        fixed += -fixed % 4
        if self.u32(fixed) != FIXED_FILE_INFO_SIGNATURE:
            fail("the version resource holds no VS_FIXEDFILEINFO")
        most, least = self.u32(fixed + 8), self.u32(fixed + 12)
        return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}"

    def checksum(self):
        """The sum the loader checks: the file's 16-bit words added with
        end-around carry, the checksum field taken as 0, plus the length."""
        field = self.checksum_offset
        data = self.data[:field] + bytes(4) + self.data[field + 4:]
        if len(data) % 2:
            data += b"\0"
        total = 0
        for (word,) in struct.iter_unpack("<H", data):
            total += word
            total = (total & 0xFFFF) + (total >> 16)
        return total + len(self.data)


def number_exports_from_1(data):
    """lld-link 14 writes ordinal base 0 and leaves the address table's slot
    0 empty, numbering the exports from 1 all the same: the table loses that
    slot, its base becomes 1 and each name's slot moves down by one, so that
    every export keeps its ordinal. The 4 bytes freed stay zero at the end
    of the table. Any other numbering is left as it is."""
    image = Image(data)
    base, addresses, slots = image.export_numbering()
    if base != 0 or not addresses or addresses[0] != 0:
        return
    at, _ = image.directory(EXPORTS)
    functions, ordinals = image.offset(image.u32(at + 28)), image.offset(image.u32(at + 36))
    struct.pack_into("<II", data, at + 16, 1, len(addresses) - 1)
    struct.pack_into(f"<{len(addresses)}I", data, functions, *addresses[1:], 0)
    if 0 in slots:
        fail("an export names the empty slot 0")
    struct.pack_into(f"<{len(slots)}H", data, ordinals, *(slot - 1 for slot in slots))


def fail(what):
    print(f"not so: {what}", file=sys.stderr)
    sys.exit(1)


def expect(what, found, wanted):
    if found != wanted:
        fail(f"{what}:\n  found  {found}\n  wanted {wanted}")
    print(f"{what}: {found}")


def holds(what, condition):
    if not condition:
        fail(what)
    print(f"{what}: yes")


def check(image, arch, version):
    machine, magic = MACHINES[arch]
    expect("machine", hex(image.machine), hex(machine))
    expect("optional header", "PE32+" if image.magic == 0x20B else "PE32", "PE32+" if magic == 0x20B else "PE32")
    holds("a DLL", image.file_flags & FILE_DLL and image.file_flags & FILE_EXECUTABLE)

    expect("exports", sorted(image.exports()), ENTRY_POINTS)
    base, addresses, slots = image.export_numbering()
    expect("export ordinal base", base, 1)
    expect("export address slots", len(addresses), len(ENTRY_POINTS))
    holds("no empty export slot", all(addresses))
    expect("export slots of the names", sorted(slots), list(range(len(ENTRY_POINTS))))
    imports = image.imports()
    expect("DLLs imported", sorted(imports), ["KERNEL32.dll"])
    expect("functions imported", sorted(imports["KERNEL32.dll"]), KERNEL32_CALLS)
    holds("no delay-loaded imports", image.directory(DELAY_IMPORTS)[1] == 0)

    wanted_flags = {"DYNAMIC_BASE": DYNAMIC_BASE, "NX_COMPAT": NX_COMPAT}
    wanted_flags.update({"NO_SEH": NO_SEH} if arch == "x86" else {"HIGH_ENTROPY_VA": HIGH_ENTROPY_VA})
    for name, bit in wanted_flags.items():
        holds(f"DllCharacteristics {name}", image.dll_flags & bit)
    holds("relocations not stripped", not image.file_flags & FILE_RELOCS_STRIPPED)
    relocation_size = image.directory(RELOCATIONS)[1]
    if arch == "x86":
        holds(f"a relocation table ({relocation_size} bytes)", relocation_size > 0)
    else:
        print(f"relocation table: {relocation_size} bytes (the code addresses relative to itself)")

    for name, _, _, _, flags in image.sections:
        holds(f"section {name} is not both writable and executable",
              flags & (SECTION_WRITE | SECTION_EXECUTE) != SECTION_WRITE | SECTION_EXECUTE)
    stated, computed = image.u32(image.checksum_offset), image.checksum()
    holds(f"a valid checksum (stated {stated:#x}, computed {computed:#x})", stated == computed)
    expect("VERSIONINFO file version", image.file_version(), version)


def main(command, path, *arguments):
    with open(path, "rb") as file:
        image = Image(file.read())
    if command == "check":
        check(image, *arguments)
    elif command == "finish":
        data = bytearray(image.data)
        number_exports_from_1(data)
        image = Image(bytes(data))
        struct.pack_into("<I", data, image.checksum_offset, image.checksum())
        with open(path, "wb") as file:
            file.write(data)
    else:
        fail(f"unknown command {command}")


if __name__ == "__main__":
    main(*sys.argv[1:])
