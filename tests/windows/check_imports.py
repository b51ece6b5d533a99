"""Fails unless the .exe imports only DLLs that every Windows installation has.

Usage: check_imports.py OBJDUMP EXE
"""
import re
import subprocess
import sys

# DLLs of Windows itself; the MinGW runtime (libstdc++, libgcc, libwinpthread) is not among
# them, so a dynamically linked build fails here.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "user32.dll", "advapi32.dll",
               "shell32.dll", "ntdll.dll", "ws2_32.dll", "ole32.dll"}
SYSTEM_PREFIXES = ("api-ms-win-",)


def imported_dlls(objdump, exe):
    dump = subprocess.run([objdump, "-p", exe], check=True, capture_output=True, text=True).stdout
    return re.findall(r"^\s*DLL Name:\s*(\S+)", dump, re.MULTILINE)


def main():
    objdump, exe = sys.argv[1:3]
    dlls = imported_dlls(objdump, exe)
    if not dlls:
        sys.exit(f"{exe}: objdump shows no imported DLL at all")
    foreign = [d for d in dlls
               if d.lower() not in SYSTEM_DLLS and not d.lower().startswith(SYSTEM_PREFIXES)]
    print("imports:", ", ".join(dlls))
    if foreign:
        sys.exit(f"{exe} needs DLLs that Windows does not ship: {', '.join(foreign)}")


if __name__ == "__main__":
    main()
