"""Which map compiler the game directory holds, under Wine's cmd.exe. q3map2, here a recorder whose
bytes hold "-fs_basepath", is told the game's folder and the mod in every stage, each as an
argument of its own; after a failed stage of id's q3map, the tool tells how that compiler finds
the game."""
import shutil
import unittest

import dialogue
from wine_session import (PERCENT_GAME_DIR, Q3MAP2_GAME_DIR, install_q3map2, run_tool,
                          unix_path)

MAPS = r"\korvadune\maps"
# Stored with a backslash at its end, which the folder the compiler is told leaves out; stars are
# spaces.
STORED = Q3MAP2_GAME_DIR.replace(" ", "*").encode() + b"\\"
MAP_PATH = Q3MAP2_GAME_DIR + MAPS + r"\mymap.map"
TOLD = ["-fs_basepath", Q3MAP2_GAME_DIR, "-fs_game", "korvadune"]

# The directory as the scripts spell it: every % doubled, so that cmd.exe hands one over.
IN_SCRIPT = rb"C:\Games\Q3map2 & %%OS%% 100%%"
COMPILER = b'"' + IN_SCRIPT + rb'\tools\q3map.exe"'
TOLD_IN_SCRIPT = b' "-fs_basepath" "' + IN_SCRIPT + b'" "-fs_game" "korvadune"'
MAP = b' "' + IN_SCRIPT + rb'\korvadune\maps\mymap.map"'

# preset -> the argv of each q3map.exe call, in order, and the scripts that hold them; the two
# cover every kind of script.
PRESETS = {
    2: ([[*TOLD, MAP_PATH], [*TOLD, "-vis", "-fast", MAP_PATH]],
        {"zelkcbsp.bat": COMPILER + TOLD_IN_SCRIPT + MAP,
         "zelkcfastvis.bat": b" " + COMPILER + TOLD_IN_SCRIPT + b' "-vis" "-fast"' + MAP}),
    5: ([[*TOLD, MAP_PATH], [*TOLD, "-vis", MAP_PATH], [*TOLD, "-light", "-extra", MAP_PATH]],
        {"zelkcbsp.bat": COMPILER + TOLD_IN_SCRIPT + MAP,
         "zelkcvis.bat": b" " + COMPILER + TOLD_IN_SCRIPT + b' "-vis"' + MAP,
         "zelkclight.bat": b" " + COMPILER + TOLD_IN_SCRIPT + b' "-light" "-extra"' + MAP}),
}

ENDING = dialogue.RUN_QUESTION + dialogue.END_LINE + dialogue.QUIT_QUESTION


def ran_with(count):
    return b"[recorder] q3map.exe ran with %d arguments\r\n" % count


class Q3map2Test(unittest.TestCase):
    def test_every_stage_is_told_the_game_folder_and_the_mod_before_its_switches(self):
        for preset, (expected_args, scripts) in PRESETS.items():
            with self.subTest(preset=preset):
                session = run_tool(f"1\nmymap\n{preset}\nn\ny\n".encode(), STORED,
                                   cwd=Q3MAP2_GAME_DIR + MAPS)
                self.assertEqual(session.files, {"zelkdir.dat": STORED} | scripts)
                # The & cut nothing off and no % was expanded: the directory arrives whole.
                self.assertEqual(session.q3map_args(), expected_args)
                self.assertEqual(len(session.calls), len(expected_args), "n started the game")
                self.assertIn(dialogue.finished(preset, "mymap") + ENDING, session.stdout)
                self.assertEqual(session.returncode, 0)

    def test_leak_left_by_the_bsp_stage_stops_the_preset(self):
        # The recorder's BSP stage is the call without a switch once the told pairs are passed
        # over, as q3map2's is.
        session = run_tool(b"1\nleak\n4\nn\ny\n", STORED, cwd=Q3MAP2_GAME_DIR + MAPS)
        self.assertEqual(session.q3map_args(), [[*TOLD, Q3MAP2_GAME_DIR + MAPS + r"\leak.map"]])
        self.assertTrue(session.stdout.endswith(ran_with(5) + dialogue.crlf(
            "\nCompiling leak stopped: the map leaks.\nleak.lin, beside the map, traces the "
            "leak; load it in the map editor as a pointfile.\n\n") + ENDING), session.stdout)
        self.assertEqual(session.returncode, 1)

    def test_drive_root_is_told_with_one_backslash(self):
        # Only for this session: other sessions find no compiler at the root of C:.
        for folder in (r"C:\tools", r"C:\korvadune"):
            self.addCleanup(shutil.rmtree, unix_path(folder), ignore_errors=True)
        install_q3map2("C:\\")
        # Cut to "C:", the root would name the drive's current folder. In the script the
        # backslash is doubled, or it would escape the closing quote.
        session = run_tool(b"1\nmymap\n1\nn\ny\n", b"C:\\", cwd=r"C:\korvadune\maps")
        map_path = r"C:\korvadune\maps\mymap.map"
        self.assertEqual(session.files["zelkcbsp.bat"],
                         rb'"C:\tools\q3map.exe" "-fs_basepath" "C:\\" "-fs_game" "korvadune" "'
                         + map_path.encode() + b'"')
        self.assertEqual(session.q3map_args(),
                         [["-fs_basepath", "C:\\", "-fs_game", "korvadune", map_path]])
        self.assertEqual(session.returncode, 0)


class FailedStageTest(unittest.TestCase):
    def test_only_ids_q3map_gets_the_line_on_how_it_finds_the_game(self):
        # No "quake" in the directory's name; id's q3map would look for the game elsewhere.
        rule = ('The map compiler finds the Quake III Arena directory by the last "quake" in the '
                "map's path, so it must be in the name of " + PERCENT_GAME_DIR + ' itself: give '
                'that folder a name with "quake" in it, and the map a name without.\n')
        # directory, the vis stage's argument count, what follows the stop's first line
        cases = [
            # The backslash stored at its end is left out, and the % signs are shown single.
            (PERCENT_GAME_DIR, 2, rule),
            # q3map2 is told where the game is.
            (Q3MAP2_GAME_DIR, 6, ""),
        ]
        for game_dir, count, told in cases:
            with self.subTest(game_dir=game_dir):
                session = run_tool(b"1\nmymap\n3\nn\ny\n",
                                   game_dir.replace(" ", "*").encode() + b"\\",
                                   env={"VMC_RECORDER_FAIL_ON": "-vis"}, cwd=game_dir + MAPS)
                self.assertEqual(len(session.q3map_args()), 2)
                self.assertTrue(session.stdout.endswith(ran_with(count) + dialogue.crlf(
                    "\nCompiling mymap stopped: zelkcvis.bat ended with exit code 2.\n"
                    + told + "\n") + ENDING), session.stdout)
                self.assertEqual(session.returncode, 1)


if __name__ == "__main__":
    unittest.main()
