"""The .exe under Wine prints the same dialogue and stores the same settings file as the
build for this machine, byte for byte."""
import unittest

import dialogue
from wine_session import run_host, run_tool

STORED = b"C:\\Games\\Quake*III*Arena"


class DialogueBytesTest(unittest.TestCase):
    def assertSameAsHost(self, typed, settings, expected_stdout):
        windows = run_tool(typed, settings)
        host = run_host(typed, settings)
        self.assertEqual(windows.stdout, expected_stdout)
        self.assertEqual(host.stdout, expected_stdout)
        self.assertEqual(windows.files, {"zelkdir.dat": STORED})
        self.assertEqual(host.files, {"zelkdir.dat": STORED})

    def test_first_run(self):
        # Typed at a Windows console, each line ends in CR LF.
        typed = b"C:\\Games\\Quake III Arena\r\n1\r\nmymap\r\n0\r\n"
        self.assertSameAsHost(typed, None, dialogue.FIRST_RUN + dialogue.up_to_compile_menu())

    def test_later_run_with_rejected_answers_and_a_change_of_directory(self):
        typed = b"7\n2\nC:\\Games\\Quake III Arena\n1\nmymap\n9\nmymap\n0\n"
        expected = b"".join([
            dialogue.ACTION_MENU, dialogue.NOT_VALID,
            dialogue.ACTION_MENU, dialogue.CHANGE_DIR,
            dialogue.up_to_compile_menu(),
            dialogue.MAP_PROMPT, dialogue.END_LINE, dialogue.COMPILE_MENU,
        ])
        self.assertSameAsHost(typed, STORED, expected)


if __name__ == "__main__":
    unittest.main()
