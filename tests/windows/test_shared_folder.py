"""Two runs of the .exe in one maps folder under Wine, with Wine's cmd.exe: a compile holds each
script of its preset until its stage has ended, and a game holds runmap.bat until it has ended;
the other run neither writes nor runs them meanwhile, and says why."""
import unittest

import dialogue
from wine_session import (GAME_DIR, WORK_DIR, Background, let_recorder_go, probe,
                          recorded_calls, recorder_waits_on, run_tool, unix_path)

STORED_GAME_DIR = b"C:\\Games\\Quake*III*Arena"
MAPS = GAME_DIR + r"\korvadune\maps"
WAITS = b"[recorder] %s waits\r\n"
RUNMAP_IN_USE = dialogue.crlf("Cannot run the map: runmap.bat is in use by a game started from "
                              "this folder; quit that game first.\n")


def in_use(map_name, script):
    return dialogue.crlf(f"\nCompiling {map_name} stopped: {script} is in use by another compile "
                         "in this folder; compile again when it has ended.\n\n")


def scripts():
    return {p.name: p.read_bytes() for p in unix_path(WORK_DIR).glob("*.bat")}


class SharedFolderTest(unittest.TestCase):
    def test_a_compile_holds_each_script_until_its_stage_has_ended(self):
        first = Background(self, STORED_GAME_DIR, env=recorder_waits_on("-vis"))
        first.type(b"1\nmymap\n4\n")
        first.wait_for(WAITS % b"q3map.exe")
        written = scripts()
        calls = recorded_calls()
        # The hold locks a byte far beyond the script's end: Windows would refuse the interpreter
        # a read of a locked byte (Wine lets it read), so the first ones must stay free.
        vis = WORK_DIR + r"\zelkcvis.bat"
        self.assertEqual(probe("lock", vis, "0"), b"done\r\n")
        self.assertEqual(probe("lock", vis, str(1 << 62)), b"lock failed with error 33\r\n")

        second = run_tool(b"1\nbox\n4\nn\ny\n", alongside=True)
        # The vis script that the first run's stage is running, named before anything is written
        # or run; the BSP script, whose stage has ended, is no obstacle.
        self.assertEqual(second.stdout, dialogue.up_to_compile_menu() + dialogue.SELECTED[4]
                         + in_use("box", "zelkcvis.bat") + dialogue.RUN_QUESTION
                         + dialogue.END_LINE + dialogue.QUIT_QUESTION)
        self.assertEqual(second.returncode, 1)
        self.assertEqual(scripts(), written)
        self.assertEqual(second.calls, calls)

        # The BSP script is free, and the fast vis script is none of the first run's.
        for preset in (1, 2):
            with self.subTest(preset=preset):
                second = run_tool(f"1\nbox\n{preset}\nn\ny\n".encode(), alongside=True)
                self.assertIn(dialogue.finished(preset, "box"), second.stdout)
                self.assertEqual(second.returncode, 0)

        let_recorder_go()
        first = first.finish(b"n\ny\n")
        self.assertIn(dialogue.finished(4, "mymap") + dialogue.RUN_QUESTION, first.stdout)
        self.assertEqual(first.returncode, 0)
        # Its light stage lit its own map, from its own script.
        self.assertEqual([args for args in first.q3map_args() if "-light" in args],
                         [["-light", MAPS + r"\mymap.map"]])

    def test_a_game_holds_runmap_bat_until_it_has_ended(self):
        first = Background(self, STORED_GAME_DIR, env=recorder_waits_on("+devmap"))
        first.type(b"1\nmymap\n1\ny\n")
        first.wait_for(WAITS % b"quake3.exe")
        written = scripts()["runmap.bat"]

        second = run_tool(b"1\nbox\n1\ny\ny\n", alongside=True)
        self.assertTrue(second.stdout.endswith(
            dialogue.finished(1, "box") + dialogue.RUN_QUESTION + dialogue.END_LINE
            + RUNMAP_IN_USE + dialogue.QUIT_QUESTION), second.stdout)
        # The compile completed; the launch does not count.
        self.assertEqual(second.returncode, 0)
        self.assertEqual(scripts()["runmap.bat"], written)
        self.assertEqual([call.args[-1] for call in second.calls if call.program == "quake3.exe"],
                         ["mymap"])

        let_recorder_go()
        self.assertEqual(first.finish(b"y\n").returncode, 0)
        # Once the game has ended, another launch writes and runs it.
        second = run_tool(b"1\nbox\n1\ny\ny\n", alongside=True)
        self.assertTrue(scripts()["runmap.bat"].endswith(b'+devmap "box"'))
        self.assertEqual([call.args[-1] for call in second.calls if call.program == "quake3.exe"],
                         ["mymap", "box"])


if __name__ == "__main__":
    unittest.main()
