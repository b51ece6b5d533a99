"""Runs the real executable in a fresh temporary folder and holds the texts it prints."""

import fcntl
import os
import pty
import subprocess
import tempfile
import termios
import unittest

# The texts live in one module for both test folders; re-exported for the tests here.
from dialogue_texts import (ACTION_MENU, ACTION_NOT_VALID, CHANGE_DIR, COMPILE_MENU,  # noqa: F401
                            FIRST_RUN, MAP_NAME_TOO_LONG, MAP_PROMPT, NO_DIRECTORY,
                            QUIT_NOT_VALID, QUIT_QUESTION, RUN_NOT_VALID, RUN_QUESTION, SELECTED,
                            crlf, finished, no_compiler_note, not_stored)
from terminal_screen import TerminalScreen

EXE = os.environ.get("VMC_EXE", "")
# The directory that most tests type or store.
GAME_DIR = "C:\\Games\\Quake III Arena"


def bsp_done(map_name):
    """What preset 1 prints around its script."""
    return SELECTED[1], finished(1, map_name)


def tool_environment():
    """The command interpreter is `true`: it runs nothing and succeeds, so that every compile
    step completes without output of its own and the dialogue is the tool's alone."""
    environment = dict(os.environ)
    environment["COMSPEC"] = "/bin/true"
    environment["PATH"] = "/usr/bin:/bin"
    return environment


class ToolTestCase(unittest.TestCase):
    """Each test gets its own working folder."""

    def setUp(self):
        self.assertTrue(EXE, "VMC_EXE must name the executable")
        self._folder = tempfile.TemporaryDirectory()
        self.cwd = self._folder.name
        self.addCleanup(self._folder.cleanup)
        # A typed directory without the map compiler gets a note; the common one has it.
        self.hold_compiler(GAME_DIR)

    def compiler(self, directory):
        """Where the tool looks for the map compiler of `directory` (typed with no trailing
        separator): here, the name of a file in the working folder, backslashes and all."""
        return directory + "\\tools\\q3map.exe"

    def hold_compiler(self, directory):
        self.write(self.compiler(directory), b"")

    def path(self, name):
        return os.path.join(self.cwd, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def later_run(self, stored=b"C:\\Games\\Quake*III*Arena"):
        self.write("zelkdir.dat", stored)

    def run_tool(self, typed, status=0, stderr=b""):
        """Runs the tool on the typed bytes; returns its standard output."""
        done = subprocess.run([EXE], input=typed, cwd=self.cwd, env=tool_environment(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(done.returncode, status)
        self.assertEqual(done.stderr, stderr)
        return done.stdout


class Terminal(TerminalScreen):
    """The tool on a pseudo-terminal of its own that is its controlling terminal, as in a console
    window: a typed Ctrl+C there sends SIGINT to the tool and to whatever it runs."""

    def __init__(self, test, cwd, env, preexec_fn=None):
        controller, terminal = pty.openpty()

        def take_terminal():
            # The new session has no controlling terminal until it claims one.
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if preexec_fn is not None:
                preexec_fn()

        process = subprocess.Popen([EXE], stdin=terminal, stdout=terminal, stderr=terminal,
                                   cwd=cwd, env=env, start_new_session=True,
                                   preexec_fn=take_terminal)
        os.close(terminal)
        super().__init__(test, controller, process, hang_guard_seconds=60)
        test.addCleanup(process.kill)
