"""Builds the users' zip with CPack and checks what a user downloads and unpacks.

Usage: check_package.py CPACK BUILD_DIR VERSION
"""
import pathlib
import re
import subprocess
import sys
import tempfile
import zipfile

WRITTEN_FILES = ["zelkdir.dat", "zelkcbsp.bat", "zelkcfastvis.bat", "zelkcvis.bat",
                 "zelkclight.bat", "runmap.bat"]


def main():
    cpack, build, version = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    folder = f"vantorm-map-compiler-{version}-win64"
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([cpack, "-G", "ZIP", "--config", str(build / "CPackConfig.cmake"),
                        "-B", out], check=True, stdout=subprocess.DEVNULL)
        made = sorted(p.name for p in pathlib.Path(out).iterdir() if p.is_file())
        if made != [f"{folder}.zip", f"{folder}.zip.sha256"]:
            sys.exit(f"cpack made {made}, expected the zip and its .sha256")
        checksum = (pathlib.Path(out) / f"{folder}.zip.sha256").read_bytes()
        if not re.fullmatch(rb"[0-9a-f]{64}  " + re.escape(f"{folder}.zip".encode()) + b"\n",
                            checksum):
            sys.exit(f"the .sha256 is not one sha256sum line: {checksum!r}")
        subprocess.run(["sha256sum", "--check", "--strict", f"{folder}.zip.sha256"], cwd=out,
                       check=True, stdout=subprocess.DEVNULL)
        with zipfile.ZipFile(pathlib.Path(out) / f"{folder}.zip") as package:
            names = package.namelist()
            # Entries in name order, as the normaliser leaves them.
            expected = [f"{folder}/CHANGELOG.txt", f"{folder}/README.txt",
                        f"{folder}/vantorm-map-compiler.exe"]
            if names != expected:
                sys.exit(f"zip holds {names}, expected {expected}")
            changelog = package.read(f"{folder}/CHANGELOG.txt")
            readme = package.read(f"{folder}/README.txt")
            exe = package.read(f"{folder}/vantorm-map-compiler.exe")
    for name, text in (("README.txt", readme), ("CHANGELOG.txt", changelog)):
        if b"\n" in text.replace(b"\r\n", b""):
            sys.exit(f"{name} has line ends that Notepad of old Windows shows as one line")
    # Newest first: this version's section comes before any other.
    sections = re.findall(rb"^## \[([^\]]+)\]", changelog, re.MULTILINE)
    if not sections or sections[0] != version.encode():
        sys.exit(f"CHANGELOG.txt does not begin with version {version}: {sections}")
    missing = [name for name in WRITTEN_FILES if name.encode() not in readme]
    if missing:
        sys.exit(f"README.txt does not name {missing}")
    if not readme.startswith(f"Vantorm Map Compiler\r\n{'=' * 20}\r\nVersion {version}\r\n".encode()):
        sys.exit(f"README.txt does not begin with the name and version {version}")
    if not exe.startswith(b"MZ"):
        sys.exit("the zipped .exe is no Windows program")


if __name__ == "__main__":
    main()
