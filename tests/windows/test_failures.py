"""A map compiler that fails, under Wine's cmd.exe: the preset stops at the failing script, the
tool says so in place of the completion message, and the process ends with status 1."""
import re
import unittest

import dialogue
from wine_session import GAME_DIR, run_tool

STORED_GAME_DIR = b"C:\\Games\\Quake*III*Arena"
MAP_PATH = GAME_DIR + r"\korvadune\maps\mymap"


def stopped(message):
    return dialogue.crlf("\nCompiling mymap stopped: " + message + ".\n\n")


class FailureTest(unittest.TestCase):
    def test_failing_vis_stage_stops_the_preset(self):
        for preset in (3, 4):
            with self.subTest(preset=preset):
                session = run_tool(f"1\nmymap\n{preset}\nn\ny\n".encode(), STORED_GAME_DIR,
                                   env={"VMC_RECORDER_FAIL_ON": "-vis"})
                # The light stage never starts.
                self.assertEqual(session.q3map_args(), [[MAP_PATH], ["-vis", MAP_PATH]])
                self.assertTrue(session.stdout.endswith(
                    b"[recorder] q3map.exe ran with 2 arguments\r\n"
                    + stopped("zelkcvis.bat ended with exit code 2")
                    + dialogue.RUN_QUESTION + dialogue.END_LINE + dialogue.QUIT_QUESTION),
                    session.stdout)
                self.assertNotIn(b"Finished", session.stdout)
                self.assertEqual(session.returncode, 1)
                if preset == 4:
                    self.assertIn("zelkclight.bat", session.files)

    def test_missing_map_compiler_stops_at_the_first_script(self):
        session = run_tool(b"1\nmymap\n4\nn\ny\n", b"C:\\Games\\No*Tools*Here")
        self.assertEqual(session.calls, [])
        # Whatever number the interpreter gives for a program it cannot find, it is not 0.
        found = re.search(rb"\r\nCompiling mymap stopped: zelkcbsp\.bat ended with exit code "
                          rb"(-?\d+)\.\r\n\r\n" + re.escape(dialogue.RUN_QUESTION),
                          session.stdout)
        self.assertIsNotNone(found, session.stdout)
        self.assertNotEqual(int(found.group(1)), 0)
        self.assertEqual(session.returncode, 1)

    def test_lone_carriage_return_reaches_the_tool_untranslated(self):
        # The C runtime's text mode would turn CR CR LF into CR LF, and the tool's own reading
        # would then lose the CR that was typed.
        session = run_tool(b"C:\\x\r\r\n1\nmymap\n0\n")
        self.assertEqual(session.files["zelkdir.dat"], b"C:\\x\r")
        self.assertEqual(session.returncode, 0)


if __name__ == "__main__":
    unittest.main()
