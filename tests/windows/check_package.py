"""Builds the users' zip with CPack and checks what a user unpacks.

Usage: check_package.py CPACK BUILD_DIR
"""
import pathlib
import subprocess
import sys
import tempfile
import zipfile

FOLDER = "vantorm-map-compiler-win64"
WRITTEN_FILES = ["zelkdir.dat", "zelkcbsp.bat", "zelkcfastvis.bat", "zelkcvis.bat",
                 "zelkclight.bat", "runmap.bat"]


def main():
    cpack, build = sys.argv[1], pathlib.Path(sys.argv[2])
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([cpack, "-G", "ZIP", "--config", str(build / "CPackConfig.cmake"),
                        "-B", out], check=True, stdout=subprocess.DEVNULL)
        with zipfile.ZipFile(pathlib.Path(out) / f"{FOLDER}.zip") as package:
            names = sorted(package.namelist())
            expected = [f"{FOLDER}/README.txt", f"{FOLDER}/vantorm-map-compiler.exe"]
            if names != expected:
                sys.exit(f"zip holds {names}, expected {expected}")
            readme = package.read(f"{FOLDER}/README.txt")
            exe = package.read(f"{FOLDER}/vantorm-map-compiler.exe")
    if b"\n" in readme.replace(b"\r\n", b""):
        sys.exit("README.txt has line ends that Notepad of old Windows shows as one line")
    missing = [name for name in WRITTEN_FILES if name.encode() not in readme]
    if missing:
        sys.exit(f"README.txt does not name {missing}")
    if not exe.startswith(b"MZ"):
        sys.exit("the zipped .exe is no Windows program")


if __name__ == "__main__":
    main()
