"""Faults around the process: standard output that fails, standard input that cannot be read,
script files that cannot be written. The tool must neither die nor hang, and must still read
every answer and write its scripts and settings."""

import json
import os
import select
import subprocess
import tempfile
import unittest
from pathlib import Path

import dialogue_texts as texts

EXE = os.environ["VMC_EXE"]
STAND_IN_CMD = os.environ["VMC_STAND_IN_CMD"]
HANG_GUARD = 120  # seconds; only there to turn a hang into a failure

SETTINGS = "zelkdir.dat"
SCRIPTS = ["zelkcbsp.bat", "zelkcfastvis.bat", "zelkcvis.bat", "zelkclight.bat", "runmap.bat"]
FIRST_RUN = texts.crlf(texts.FIRST_RUN)
ACTION_MENU = texts.crlf(texts.ACTION_MENU)
# A later run whose C:\x has no map compiler here says so before its menu.
LATER_MENU = texts.crlf(texts.no_compiler_note("C:\\x") + texts.ACTION_MENU)
# A first run that changes the directory, runs preset 5 and the launch, then preset 2: every
# kind of answer and every file the tool writes. The directories do not exist here, so each
# compile stops after its first script, and the run ends with status 1. That is what lets a run
# with broken output match the baseline: with a map compiler to run, the interpreter would die of
# SIGPIPE on a closed output in one and go on in the other.
TYPED = (b"C:\\Games\\Quake III Arena\n2\nD:\\New 100% Dir\n1\nmymap\n5\ny\nn\n"
         b"second\n2\nn\ny\n")


class FaultTestCase(unittest.TestCase):

    def setUp(self):
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.root = Path(temp.name)

    def folder(self, name):
        folder = self.root / name
        folder.mkdir()
        return folder

    def start(self, cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, close_fd=None):
        """Starts the tool with the stand-in interpreter, which records each call."""
        env = {k: v for k, v in os.environ.items() if k != "COMSPEC"}
        env["COMSPEC"] = STAND_IN_CMD
        env["VMC_RECORD_LOG"] = str(cwd) + ".log"

        def close_in_child():
            os.close(close_fd)

        return subprocess.Popen([EXE], cwd=cwd, env=env, stdin=stdin, stdout=stdout,
                                stderr=subprocess.PIPE,
                                preexec_fn=close_in_child if close_fd is not None else None)

    def finish(self, process, typed, status=0):
        """Feeds the rest of the input; the tool must end by itself, cleanly."""
        out, err = process.communicate(typed, timeout=HANG_GUARD)
        self.assertEqual(process.returncode, status)  # negative: killed by a signal
        self.assertEqual(err, b"")  # sanitizer reports land here
        return out

    def run_tool(self, cwd, typed, status=0, **streams):
        return self.finish(self.start(cwd, **streams), typed, status)

    def files(self, cwd):
        """The settings file and the scripts as they lie on disk; a folder stays a folder."""
        found = {}
        for name in [SETTINGS] + SCRIPTS:
            path = cwd / name
            if path.is_dir():
                found[name] = "folder"
            elif path.exists():
                found[name] = path.read_bytes()
        return found

    def interpreter_calls(self, cwd):
        """The script each interpreter call was given, and whether it could read it."""
        log = Path(str(cwd) + ".log")
        if not log.exists():
            return []
        records = [json.loads(line) for line in log.read_text().splitlines()]
        return [(bytes.fromhex(r["argv"][2]).decode(), r["script"] is not None)
                for r in records if r["who"] == "cmd"]


class BrokenOutput(FaultTestCase):

    def test_output_that_fails_loses_nothing_but_the_output(self):
        baseline = self.folder("baseline")
        self.run_tool(baseline, TYPED, status=1)
        expected_files = self.files(baseline)
        expected_calls = self.interpreter_calls(baseline)
        self.assertEqual(expected_files[SETTINGS], b"D:\\New*100%*Dir")
        self.assertEqual(expected_calls, [("zelkcbsp.bat", True), ("runmap.bat", True),
                                          ("zelkcbsp.bat", True)])

        def closed_pipe(cwd):
            read_end, write_end = os.pipe()
            os.close(read_end)
            process = self.start(cwd, stdout=write_end)
            os.close(write_end)
            self.finish(process, TYPED, status=1)

        def pipe_closed_after_the_first_prompt(cwd):
            read_end, write_end = os.pipe()
            process = self.start(cwd, stdout=write_end)
            os.close(write_end)
            # The tool waits for the directory with its prompt written out; then the reader goes.
            shown = b""
            while len(shown) < len(FIRST_RUN):
                ready, _, _ = select.select([read_end], [], [], HANG_GUARD)
                self.assertTrue(ready, "no first-run prompt")
                chunk = os.read(read_end, len(FIRST_RUN) - len(shown))
                self.assertTrue(chunk, "output ended before the first-run prompt")
                shown += chunk
            self.assertEqual(shown, FIRST_RUN)
            os.close(read_end)
            self.finish(process, TYPED, status=1)

        def full_device(cwd):
            with open("/dev/full", "wb") as full:
                self.run_tool(cwd, TYPED, status=1, stdout=full)

        def closed_descriptor(cwd):
            # Files the tool opens may now get descriptor 1; its output must not reach them.
            self.run_tool(cwd, TYPED, status=1, stdout=None, close_fd=1)

        for run in (closed_pipe, pipe_closed_after_the_first_prompt, full_device,
                    closed_descriptor):
            with self.subTest(run.__name__):
                cwd = self.folder(run.__name__)
                run(cwd)
                self.assertEqual(self.files(cwd), expected_files)
                self.assertEqual(self.interpreter_calls(cwd), expected_calls)


class BrokenInput(FaultTestCase):

    def test_input_that_cannot_be_read_ends_at_the_first_prompt(self):
        # (standard input, settings file or None for a first run, output, settings afterwards)
        cases = [
            ("closed", None, FIRST_RUN + b"\r\n", b""),
            ("closed", b"C:\\x", LATER_MENU + b"\r\n", b"C:\\x"),
            # The settings reader must not become the console: the tail beyond what is read of
            # the file would otherwise be taken as typed answers.
            ("closed", b"C:\\x" + b" " * 70000 + b"1 m 1 n y\n", LATER_MENU + b"\r\n", None),
            ("folder", b"C:\\x", LATER_MENU + b"\r\n", b"C:\\x"),
        ]
        for number, (stdin, stored, expected, settings) in enumerate(cases):
            with self.subTest(stdin=stdin, first_run=stored is None):
                cwd = self.folder("case-%d" % number)
                if stored is not None:
                    (cwd / SETTINGS).write_bytes(stored)
                if stdin == "closed":
                    process = self.start(cwd, stdin=None, close_fd=0)
                else:
                    folder = os.open(cwd, os.O_RDONLY)
                    process = self.start(cwd, stdin=folder)
                    os.close(folder)
                out = self.finish(process, None)
                self.assertEqual(out, expected)
                self.assertEqual((cwd / SETTINGS).read_bytes(), stored if settings is None else settings)


class UnwritableScripts(FaultTestCase):

    def test_scripts_that_are_folders_are_not_run_and_the_dialogue_goes_on(self):
        cwd = self.folder("work")
        (cwd / SETTINGS).write_bytes(b"C:\\Q3")
        for name in SCRIPTS:
            (cwd / name).mkdir()

        out = self.run_tool(cwd, b"1\nmymap\n5\ny\nn\nsecond\n2\nn\ny\n", status=1)

        self.assertEqual(self.interpreter_calls(cwd), [])
        self.assertEqual(self.files(cwd), dict({SETTINGS: b"C:\\Q3"},
                                               **{name: "folder" for name in SCRIPTS}))
        # With the system's reason.
        self.assertIn(
            b"\r\nCompiling mymap stopped: zelkcbsp.bat could not be written: Is a directory."
            b"\r\n\r\nWould you like to run your map in Vantorm? (y/n): \r\n"
            b"Cannot run the map: runmap.bat could not be written: Is a directory.\r\n", out)
        self.assertTrue(out.endswith(
            b"\r\nCompiling second stopped: zelkcbsp.bat could not be written: Is a directory."
            b"\r\n\r\n"
            b"Would you like to run your map in Vantorm? (y/n): \r\n"
            b"\r\nWould you like to quit? (y/n): "))


if __name__ == "__main__":
    unittest.main()
