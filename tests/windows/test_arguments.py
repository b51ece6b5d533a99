"""The .exe's arguments under Wine: the version, the usage and a refusal, each printed with
CR LF line ends in place of the dialogue, leaving the maps folder and the input untouched."""
import os
import tempfile
import unittest

import dialogue_texts as texts
from dialogue_texts import crlf
from wine_session import leaving_out, required_env, run_tool

# What Wine itself may add to the error stream on a busy machine: "wine: Unhandled page fault on
# read access to ... starting debugger..." when one of its own processes crashes (the debugger's
# report goes to that process's output), and its loader's other lines.
WINE_LINES = [rb"wine: .*"]
VERSION = crlf(texts.version_line(required_env("VMC_VERSION")))
# arguments -> exit code, standard output, standard error
CASES = [
    (["--version"], 0, VERSION, b""),
    *[([spelling], 0, crlf(texts.USAGE), b"") for spelling in texts.HELP_SPELLINGS],
    (["--verbose"], 2, b"", crlf(texts.refusal("--verbose"))),
    (["-h", "mymap"], 2, b"", crlf(texts.refusal("mymap"))),
]


class ArgumentsTest(unittest.TestCase):
    def test_each_answer_in_place_of_the_dialogue(self):
        with tempfile.TemporaryFile() as typed:
            typed.write(b"C:\\Games\\Quake III Arena\n1\nmymap\n0\n")
            for arguments, exit_code, out, err in CASES:
                with self.subTest(arguments=arguments):
                    typed.seek(0)
                    session = run_tool(typed, args=arguments)
                    self.assertEqual((session.returncode, session.stdout,
                                      leaving_out(session.stderr, WINE_LINES)),
                                     (exit_code, out, err))
                    # A first run would have left zelkdir.dat in the maps folder.
                    self.assertEqual(session.files, {})
                    self.assertEqual(session.calls, [])
                    # The tool shares the file's offset: a read would have moved it.
                    self.assertEqual(os.lseek(typed.fileno(), 0, os.SEEK_CUR), 0)


if __name__ == "__main__":
    unittest.main()
