"""Arguments answered in place of the dialogue: the version, the usage, or a refusal. Nothing
is created, no input is read and no interpreter is started; the version and the usage open
nothing at all."""

import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

import dialogue_texts as texts
from dialogue_texts import crlf

EXE = os.environ["VMC_EXE"]
STAND_IN_CMD = os.environ["VMC_STAND_IN_CMD"]
VERSION = os.environ["VMC_VERSION"]
TYPED = b"C:\\Games\\Quake III Arena\n1\nmymap\n0\n"

# arguments -> exit code, standard output, standard error
CASES = [
    (["--version"], 0, crlf(texts.version_line(VERSION)), b""),
    *[([spelling], 0, crlf(texts.USAGE), b"") for spelling in texts.HELP_SPELLINGS],
    (["--verbose"], 2, b"", crlf(texts.refusal("--verbose"))),
    (["mymap", "--help"], 2, b"", crlf(texts.refusal("--help"))),
    (["--preset", "7", "mymap"], 2, b"",
     b"vantorm-map-compiler: --preset takes a number from 1 to 5; try vantorm-map-compiler --help"
     b"\r\n"),
    (["--help", "--version"], 2, b"", crlf(texts.refusal("--version"))),
]


class Arguments(unittest.TestCase):
    def setUp(self):
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.root = Path(temp.name)
        self.cwd = self.root / "maps"
        self.cwd.mkdir()
        self.env = {k: v for k, v in os.environ.items() if k != "COMSPEC"}
        # An interpreter that would record its call, were it started.
        self.env.update(COMSPEC=STAND_IN_CMD, VMC_RECORD_LOG=str(self.root / "calls.log"))

    def test_each_answer_in_place_of_the_dialogue(self):
        (self.root / "typed").write_bytes(TYPED)
        for arguments, exit_code, out, err in CASES:
            with self.subTest(arguments=arguments), open(self.root / "typed", "rb") as typed:
                done = subprocess.run([EXE, *arguments], cwd=self.cwd, env=self.env, stdin=typed,
                                      capture_output=True, timeout=60)
                self.assertEqual((done.returncode, done.stdout, done.stderr),
                                 (exit_code, out, err))
                # The input file shares its offset with the tool: a read would move it.
                self.assertEqual(os.lseek(typed.fileno(), 0, os.SEEK_CUR), 0)
                self.assertEqual(list(self.cwd.iterdir()), [])
                self.assertFalse((self.root / "calls.log").exists())

    def forbidden(self, traced):
        """Whether a traced call names the null device or a file of the working folder."""
        path = re.match(r'\d+ +\w+\((?:AT_FDCWD, )?"([^"]*)"', traced)
        if not path or not path[1]:
            return False
        return (path[1] == "/dev/null" or not path[1].startswith("/")
                or path[1].startswith(str(self.cwd)))

    def test_nothing_is_opened_for_an_answer_even_without_standard_descriptors(self):
        # Without descriptors 0 to 2 the dialogue's streams would open the null device on them. A
        # refusal has them, since a window of its own waits for Enter after it.
        log = self.root / "trace.log"
        # In the sanitized build: the leak check cannot run under a tracer (the other test has it).
        env = dict(self.env, ASAN_OPTIONS=self.env.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        for arguments, exit_code in ((["--version"], 0), (["--help"], 0)):
            with self.subTest(arguments=arguments):
                done = subprocess.run(
                    ["strace", "-f", "-qq", "-e", "trace=%file", "-o", str(log), "--",
                     "sh", "-c", 'exec "$0" "$@" <&- >&- 2>&-', EXE, *arguments],
                    cwd=self.cwd, env=env, timeout=60)
                self.assertEqual(done.returncode, exit_code)
                trace = log.read_text().splitlines()
                started = [i for i, line in enumerate(trace) if "execve(\"%s\"" % EXE in line]
                self.assertEqual(len(started), 1, trace)
                touched = [line for line in trace[started[0] + 1:]
                           if self.forbidden(line) or "execve(" in line]
                self.assertEqual(touched, [])
                self.assertEqual(list(self.cwd.iterdir()), [])


if __name__ == "__main__":
    unittest.main()
