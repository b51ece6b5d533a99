"""Builds the .exe and the users' zip from two copies of the sources in different folders and
fails unless both give the same bytes.

Usage: check_reproducible.py SOURCE_DIR CMAKE CPACK VERSION

The copies' files get different modification times before packing, so that the zip's entry
times are known to differ before they are normalised.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

# The build folders of the sources copied, and what is not part of the sources.
NOT_COPIED = shutil.ignore_patterns("build", "build-*", ".git")


def build(source, cmake, cpack, built_at):
    def run(*command):
        subprocess.run(command, cwd=source, check=True, stdout=subprocess.DEVNULL)

    # The .exe and the zip only: the Wine tests' programs and host build are not shipped.
    run(cmake, "--preset", "windows", "-DVMC_BUILD_WINE_TESTS=OFF")
    run(cmake, "--build", "--preset", "windows", "--target", "vantorm-map-compiler",
        f"-j{os.cpu_count()}")
    binary = source / "build" / "windows"
    for shipped in (binary / "vantorm-map-compiler.exe", binary / "packaging" / "README.txt",
                    binary / "packaging" / "CHANGELOG.txt"):
        os.utime(shipped, (built_at, built_at))
    run(cpack, "--preset", "windows")
    return binary


def main():
    source, cmake, cpack, version = sys.argv[1:5]
    package = f"vantorm-map-compiler-{version}-win64.zip"
    shipped = ["vantorm-map-compiler.exe", package, package + ".sha256"]
    with tempfile.TemporaryDirectory() as root:
        builds = []
        for folder, built_at in (("first/vantorm-map-compiler", 1_000_000_000),
                                 ("the second copy/sources", 1_200_000_000)):
            copy = pathlib.Path(root) / folder
            shutil.copytree(source, copy, ignore=NOT_COPIED)
            builds.append(build(copy, cmake, cpack, built_at))
        differ = [name for name in shipped
                  if (builds[0] / name).read_bytes() != (builds[1] / name).read_bytes()]
    if differ:
        sys.exit(f"two builds of the same sources differ in {differ}")


if __name__ == "__main__":
    main()
