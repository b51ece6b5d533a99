"""Under Wine's cmd.exe: the game is given a map in a subfolder with slashes, a name it cannot
load is told, a run after a compile that did not complete says which map the game finds, and
q3map2.exe copied in by its own name is told to be copied as q3map.exe."""
import shutil
import unittest

import dialogue
import dialogue_texts as texts
from wine_session import GAME_DIR, required_env, run_tool, unix_path

STORED = b"C:\\Games\\Quake*III*Arena"
# A game directory whose tools hold q3map2 by its own name, in capitals: Windows finds a file in
# any case.
Q3MAP2_ONLY_DIR = r"C:\Games\Q3map2 Only"


class GameLoadsTest(unittest.TestCase):
    def test_the_game_gets_a_map_in_a_subfolder_with_slashes(self):
        session = run_tool(b"1\nwip\\box\n1\ny\ny\n", STORED)
        self.assertEqual(session.q3map_args(), [[GAME_DIR + r"\korvadune\maps\wip\box.map"]])
        game = [call for call in session.calls if call.program == "quake3.exe"]
        self.assertEqual([call.args[-2:] for call in game], [["+devmap", "wip/box"]])
        self.assertEqual(session.returncode, 0)

    def test_a_name_the_game_cannot_load_is_told_under_the_completion(self):
        # Typed in the console's code page: "é" is 0x82 in 437.
        for typed, named, renamed in ((b"caf\x82", "caf\x82.map", "caf_.map"),
                                      (b"a;b", "a;b.map", "a_b.map")):
            with self.subTest(typed=typed):
                session = run_tool(b"1\n" + typed + b"\n4\nn\ny\n", STORED)
                finished = texts.finished(4, typed.decode("latin-1"))
                self.assertIn(dialogue.crlf(finished[:-1] + texts.unloadable_name(named, renamed)
                                            + "\n") + dialogue.RUN_QUESTION, session.stdout)
                self.assertEqual(len(session.q3map_args()), 3)

    def test_a_run_after_a_compile_that_did_not_complete_says_what_the_game_finds(self):
        answered = dialogue.RUN_QUESTION + dialogue.END_LINE
        for earlier, note in ((None, texts.no_bsp("mymap.bsp")),
                              (b"IBSP", texts.earlier_bsp("mymap", "mymap.bsp"))):
            with self.subTest(earlier=earlier):
                # The working folder is the maps folder, where an earlier compile left its .bsp.
                session = run_tool(b"1\nmymap\n3\ny\ny\n", STORED,
                                   extra_files={"mymap.bsp": earlier} if earlier else None,
                                   env={"VMC_RECORDER_FAIL_ON": "-vis"})
                self.assertEqual(session.returncode, 1)
                launch = session.stdout[session.stdout.index(answered) + len(answered):]
                self.assertTrue(launch.startswith(dialogue.crlf(note) + b"\r\n"), launch)
                self.assertEqual([call.program for call in session.calls][-1], "quake3.exe")

    def test_q3map2_by_its_own_name_is_told_to_be_copied_as_q3map(self):
        tools = unix_path(Q3MAP2_ONLY_DIR + r"\tools")
        self.addCleanup(shutil.rmtree, unix_path(Q3MAP2_ONLY_DIR), ignore_errors=True)
        tools.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(required_env("VMC_RECORDER"), tools / "Q3MAP2.EXE")

        session = run_tool(Q3MAP2_ONLY_DIR.encode() + b"\n1\nmymap\n1\nn\ny\n")

        self.assertTrue(session.stdout.startswith(
            dialogue.FIRST_RUN + dialogue.crlf(texts.q3map2_only_note(Q3MAP2_ONLY_DIR + r"\tools"))
            + dialogue.ACTION_MENU), session.stdout)
        # cmd.exe cannot find the program the script names.
        self.assertIn(b"stopped: zelkcbsp.bat ended with exit code 9009.\r\n" + dialogue.crlf(
            texts.q3map2_beside(Q3MAP2_ONLY_DIR + r"\tools\q3map.exe")), session.stdout)
        self.assertEqual(session.q3map_args(), [])
        self.assertEqual(session.returncode, 1)


if __name__ == "__main__":
    unittest.main()
