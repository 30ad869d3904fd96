"""Reads what the release checks need from a 32-bit PE image (a Windows
program or DLL).

    image = PeImage(data)          raises ValueError when data is no PE image
    image.machine, image.subsystem, image.os_version, image.subsystem_version
    image.is_dll, image.symbols, image.section_names
    image.imports()                {dll name: [function name or "#ordinal"]}
    image.exports()                [function name]
    image.resources()              {(type, name, language): bytes}

Resource types and names are numbers, or strings when the resource script
named them.
"""

import struct

RT_ICON = 3
RT_DIALOG = 5
RT_GROUP_ICON = 14
RT_VERSION = 16

_OPTIONAL_MAGIC_PE32 = 0x10B
_DIR_EXPORT, _DIR_IMPORT, _DIR_RESOURCE, _DIR_DELAY_IMPORT = 0, 1, 2, 13
_FILE_DLL = 0x2000


class PeImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ" or len(data) < 0x40:
            raise ValueError("not a PE image (no MZ header)")
        pe = self._u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE image (no PE signature)")
        (self.machine, sections, _, self.symbols, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        if self._u16(opt) != _OPTIONAL_MAGIC_PE32:
            raise ValueError("not a 32-bit PE image (optional header %#x)" % self._u16(opt))
        self.os_version = struct.unpack_from("<HH", data, opt + 40)
        self.subsystem_version = struct.unpack_from("<HH", data, opt + 48)
        self.subsystem = self._u16(opt + 68)
        count = self._u32(opt + 92)
        self._dirs = [struct.unpack_from("<II", data, opt + 96 + 8 * i) for i in range(count)]
        table = opt + optional_size
        self._sections = []
        self.section_names = []
        for i in range(sections):
            s = table + 40 * i
            name = data[s:s + 8].rstrip(b"\0").decode("latin-1")
            vsize, va, raw_size, raw = struct.unpack_from("<IIII", data, s + 8)
            self._sections.append((va, max(vsize, raw_size), raw))
            self.section_names.append(name)
        self.is_dll = bool(self.characteristics & _FILE_DLL)

    def _u16(self, at):
        return struct.unpack_from("<H", self.data, at)[0]

    def _u32(self, at):
        return struct.unpack_from("<I", self.data, at)[0]

    def offset(self, rva):
        """File offset of a relative virtual address."""
        for va, size, raw in self._sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError("address %#x lies in no section" % rva)

    def _string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("latin-1")

    def _directory(self, index):
        if index >= len(self._dirs):
            return 0, 0
        return self._dirs[index]

    def _thunks(self, rva, names):
        """Function names of a thunk table (ordinal imports as "#n")."""
        at = self.offset(rva)
        while True:
            thunk = self._u32(at)
            if thunk == 0:
                return
            if thunk & 0x80000000:
                names.append("#%d" % (thunk & 0xFFFF))
            else:
                names.append(self._string(thunk + 2))
            at += 4

    # The descriptor tables of the two kinds of import: directory, size of
    # one descriptor, and the places of the DLL's name and of its lookup
    # table (then the address table, used when there is no lookup table)
    # among the descriptor's first five fields.
    _IMPORT_TABLES = ((_DIR_IMPORT, 20, 3, (0, 4)), (_DIR_DELAY_IMPORT, 32, 1, (4,)))

    def imports(self):
        """Every imported function by DLL, load-time and delay-loaded."""
        result = {}
        for directory, size, name_field, lookup_fields in self._IMPORT_TABLES:
            rva, _ = self._directory(directory)
            at = self.offset(rva) if rva else None
            while at is not None:
                fields = struct.unpack_from("<IIIII", self.data, at)
                if fields[name_field] == 0:
                    break
                lookup = next((fields[i] for i in lookup_fields if fields[i]), 0)
                self._thunks(lookup, result.setdefault(self._string(fields[name_field]), []))
                at += size
        return result

    def exports(self):
        rva, _ = self._directory(_DIR_EXPORT)
        if not rva:
            return []
        at = self.offset(rva)
        count, names = struct.unpack_from("<II", self.data, at + 24)[0], self._u32(at + 32)
        return [self._string(self._u32(self.offset(names) + 4 * i)) for i in range(count)]

    def resources(self):
        """Every resource: (type, name, language) -> its bytes."""
        root, _ = self._directory(_DIR_RESOURCE)
        if not root:
            return {}
        base = self.offset(root)
        result = {}

        def entries(at):
            named, ids = struct.unpack_from("<HH", self.data, base + at + 12)
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.data, base + at + 16 + 8 * i)
                if key & 0x80000000:
                    s = base + (key & 0x7FFFFFFF)
                    length = self._u16(s)
                    key = self.data[s + 2:s + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        for rtype, names in entries(0):
            for name, langs in entries(names & 0x7FFFFFFF):
                for lang, leaf in entries(langs & 0x7FFFFFFF):
                    data_rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    at = self.offset(data_rva)
                    result[(rtype, name, lang)] = self.data[at:at + size]
        return result

