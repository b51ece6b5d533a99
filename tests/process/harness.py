"""Runs the real executable in a fresh temporary folder and holds the texts it prints."""

import os
import subprocess
import tempfile
import unittest

EXE = os.environ.get("VMC_EXE", "")


def crlf(text):
    """The bytes that reach the console for a printed text."""
    return text.replace("\n", "\r\n").encode("latin-1")


ACTION_MENU = ("Which action would you like to perform?\n1 - Compile a map\n"
               "2 - Change Q3A dir\nWhich num?: ")
ACTION_NOT_VALID = "\nYour selection was not valid, please try again.\n"
FIRST_RUN = ("\nThis is your first time running the Vantorm Map Compiler.\n"
             "Please enter your Quake III Arena directory.\nDirectory: ")
CHANGE_DIR = "Please enter your Quake III Arena directory.\nDirectory: "
MAP_PROMPT = "\nEnter the map you wish to compile: "
COMPILE_MENU = ("\nSelect the number for the compile you wish to perform or press \"0\" to quit."
                "\n0 - Quit\n1 - BSP\n2 - BSP-Fastvis\n3 - BSP-Vis\n"
                "4 - BSP-Vis-Light (Final compile)\n5 - BSP-Vis-Light -extra\nWhich num?: ")
RUN_QUESTION = "Would you like to run your map in Vantorm? (y/n): "
RUN_NOT_VALID = "Invaild entry! Map will not run.\n"
QUIT_QUESTION = "\nWould you like to quit? (y/n): "
QUIT_NOT_VALID = "\nInvaild entry!\n"


def bsp_done(map_name):
    """What preset 1 prints around its script."""
    return "\nBSP option selected...\n", "Finished compiling %s into .bsp format.\n\n" % map_name


class ToolTestCase(unittest.TestCase):
    """Each test gets its own working folder; the tool finds no command interpreter there."""

    def setUp(self):
        self.assertTrue(EXE, "VMC_EXE must name the executable")
        self._folder = tempfile.TemporaryDirectory()
        self.cwd = self._folder.name
        self.addCleanup(self._folder.cleanup)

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

    def run_tool(self, typed, env=None):
        """Runs the tool on the typed bytes; returns its standard output."""
        environment = {k: v for k, v in os.environ.items() if k != "COMSPEC"}
        environment["PATH"] = "/usr/bin:/bin"
        environment.update(env or {})
        done = subprocess.run([EXE], input=typed, cwd=self.cwd, env=environment,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stderr, b"")
        return done.stdout
