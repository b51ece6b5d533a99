"""Reads the version resource and the manifest back out of the .exe, as Windows would.

Usage: check_resources.py EXE VERSION
"""
import sys
import xml.etree.ElementTree as ET

import pefile

RT_MANIFEST = 24
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
# Windows 7, 8, 8.1, and 10 and 11, which share one.
SUPPORTED_OS = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}


def version_strings(pe):
    strings = {}
    for info in pe.FileInfo[0]:
        for table in getattr(info, "StringTable", []):
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return strings


def manifest(pe):
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id == RT_MANIFEST:
            data = kind.directory.entries[0].directory.entries[0].data.struct
            return pe.get_data(data.OffsetToData, data.Size)
    sys.exit("the .exe holds no manifest")


def main():
    exe, version = sys.argv[1:3]
    pe = pefile.PE(exe)
    failures = []

    expected = {"FileDescription": "Vantorm Map Compiler", "ProductName": "Vantorm Map Compiler",
                "FileVersion": version, "ProductVersion": version,
                "OriginalFilename": "vantorm-map-compiler.exe",
                "InternalName": "vantorm-map-compiler"}
    strings = version_strings(pe)
    for name, value in expected.items():
        if strings.get(name) != value:
            failures.append(f"{name} is {strings.get(name)!r}, expected {value!r}")
    # The numbers Explorer shows on the Details tab: major.minor.patch.0.
    numbers = [int(part) for part in version.split(".")] + [0]
    fixed = pe.VS_FIXEDFILEINFO[0]
    for name in ("FileVersion", "ProductVersion"):
        found = [getattr(fixed, name + "MS") >> 16, getattr(fixed, name + "MS") & 0xFFFF,
                 getattr(fixed, name + "LS") >> 16, getattr(fixed, name + "LS") & 0xFFFF]
        if found != numbers:
            failures.append(f"fixed {name} is {found}, expected {numbers}")

    root = ET.fromstring(manifest(pe))
    levels = [e.get("level") for e in root.iter(ASM_V3 + "requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        failures.append(f"requested execution levels {levels}, expected ['asInvoker']")
    systems = {e.get("Id") for e in root.iter(COMPATIBILITY + "supportedOS")}
    if systems != SUPPORTED_OS:
        failures.append(f"supported systems {sorted(systems)}, expected {sorted(SUPPORTED_OS)}")

    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
