"""Which map compiler the game directory holds, under Wine's cmd.exe. q3map2, here a recorder whose
bytes hold "-fs_basepath", is told the game's folder and the mod in every stage, each as an
argument of its own, and gets its own switches: -meta to build the BSP, -super 2 in place of id's
-extra. After a failed stage the tool adds one line when it can tell why: the map is missing,
its name holds a dot at the light stage, or id's q3map cannot find the game by its "quake"."""
import shutil
import unittest

import dialogue
import dialogue_texts as texts
from wine_session import (GAME_DIR, MAP_TEXT, OEM_GAME_DIR, OEM_GAME_DIR_BYTES, PERCENT_GAME_DIR,
                          Q3MAP2_GAME_DIR, install_q3map2, required_env, run_tool, unix_path)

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
BSP_SCRIPT = COMPILER + TOLD_IN_SCRIPT + b' "-meta"' + MAP

# preset -> the argv of each q3map.exe call, in order, and the scripts that hold them; the two
# cover every kind of script. Only the BSP stage gets -meta; the light stage of preset 5 gets
# -super 2, each word an argument of its own, and no -extra, which q3map2 ignores.
PRESETS = {
    2: ([[*TOLD, "-meta", MAP_PATH], [*TOLD, "-vis", "-fast", MAP_PATH]],
        {"zelkcbsp.bat": BSP_SCRIPT,
         "zelkcfastvis.bat": b" " + COMPILER + TOLD_IN_SCRIPT + b' "-vis" "-fast"' + MAP}),
    5: ([[*TOLD, "-meta", MAP_PATH], [*TOLD, "-vis", MAP_PATH],
         [*TOLD, "-light", "-super", "2", MAP_PATH]],
        {"zelkcbsp.bat": BSP_SCRIPT,
         "zelkcvis.bat": b" " + COMPILER + TOLD_IN_SCRIPT + b' "-vis"' + MAP,
         "zelkclight.bat": b" " + COMPILER + TOLD_IN_SCRIPT + b' "-light" "-super" "2"' + MAP}),
}

ENDING = dialogue.RUN_QUESTION + dialogue.END_LINE + dialogue.QUIT_QUESTION


def ran_with(count):
    return b"[recorder] q3map.exe ran with %d arguments\r\n" % count


def stopped(script, map_name="mymap"):
    """The stop line after a script that ended with the recorder's exit code."""
    return dialogue.crlf(f"\nCompiling {map_name} stopped: {script} ended with exit code 2.\n")


class Q3map2Test(unittest.TestCase):
    def test_every_stage_is_told_the_game_folder_and_the_mod_before_q3map2s_own_switches(self):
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
        # The recorder's BSP stage is the call without a switch once the told pairs and -meta
        # are passed over, as q3map2's is.
        session = run_tool(b"1\nleak\n4\nn\ny\n", STORED, cwd=Q3MAP2_GAME_DIR + MAPS)
        self.assertEqual(session.q3map_args(),
                         [[*TOLD, "-meta", Q3MAP2_GAME_DIR + MAPS + r"\leak.map"]])
        self.assertTrue(session.stdout.endswith(ran_with(6) + dialogue.crlf(
            "\nCompiling leak stopped: the map leaks.\nleak.lin, beside the map, traces the "
            "leak; load it in the map editor as a pointfile.\n\n") + ENDING), session.stdout)
        self.assertEqual(session.returncode, 1)

    def test_drive_root_is_told_and_named_with_one_backslash(self):
        # Only for this session: other sessions find no compiler at the root of C:.
        for folder in (r"C:\tools", r"C:\korvadune"):
            self.addCleanup(shutil.rmtree, unix_path(folder), ignore_errors=True)
        install_q3map2("C:\\")
        # No map there, and the BSP stage fails as on a map that cannot be opened: the line
        # after the stop names the root as itself too.
        session = run_tool(b"1\nmymap\n1\nn\ny\n", b"C:\\", env={"VMC_RECORDER_FAIL_ON": "-meta"},
                           cwd=r"C:\korvadune\maps")
        map_path = r"C:\korvadune\maps\mymap.map"
        # Cut to "C:", the root would name the drive's current folder. In the script the
        # backslash is doubled, or it would escape the closing quote.
        self.assertEqual(session.files["zelkcbsp.bat"],
                         rb'"C:\tools\q3map.exe" "-fs_basepath" "C:\\" "-fs_game" "korvadune" '
                         rb'"-meta" "' + map_path.encode() + b'"')
        self.assertEqual(session.q3map_args(),
                         [["-fs_basepath", "C:\\", "-fs_game", "korvadune", "-meta", map_path]])
        self.assertTrue(session.stdout.endswith(
            ran_with(6) + stopped("zelkcbsp.bat") + dialogue.crlf(texts.no_map_at(map_path, "C:\\"))
            + dialogue.END_LINE + ENDING), session.stdout)
        self.assertEqual(session.returncode, 1)

    def test_q3map2_in_a_directory_typed_in_the_consoles_code_page_is_told_that_folder(self):
        # The compiler is read by the path's bytes in the console's code page, as cmd.exe reads
        # the scripts: in the ANSI code page they name no folder, and a compiler that cannot be
        # read is taken for id's q3map.
        self.addCleanup(shutil.copyfile, required_env("VMC_RECORDER"),
                        unix_path(OEM_GAME_DIR + r"\tools\q3map.exe"))
        install_q3map2(OEM_GAME_DIR)
        # The map is there, looked for by the same bytes: nothing follows the stop.
        session = run_tool(OEM_GAME_DIR_BYTES + b"\n1\nmymap\n1\nn\ny\n",
                           extra_files={"mymap.map": MAP_TEXT},
                           env={"VMC_RECORDER_FAIL_ON": "-meta"}, cwd=OEM_GAME_DIR + MAPS)
        # Recorded in the ANSI code page, which has the letter too.
        self.assertEqual(session.q3map_args(), [["-fs_basepath", OEM_GAME_DIR, "-fs_game",
                                                 "korvadune", "-meta",
                                                 OEM_GAME_DIR + MAPS + r"\mymap.map"]])
        self.assertTrue(session.stdout.endswith(
            ran_with(6) + stopped("zelkcbsp.bat") + dialogue.END_LINE + ENDING), session.stdout)
        self.assertEqual(session.returncode, 1)

    def test_device_in_place_of_the_compiler_is_taken_for_ids_q3map_unread(self):
        # Read, /dev/zero would neither end nor hold the text, and the tool would never write the
        # scripts. A link made on this side puts it where the tool looks for the compiler.
        game_dir = r"C:\Games\Quake Device"
        self.addCleanup(shutil.rmtree, unix_path(game_dir), ignore_errors=True)
        unix_path(game_dir + r"\tools").mkdir(parents=True)
        unix_path(game_dir + r"\tools\q3map.exe").symlink_to("/dev/zero")
        session = run_tool(b"1\nmymap\n1\nn\ny\n", game_dir.replace(" ", "*").encode())
        # Something is there: no note before the menu.
        self.assertTrue(session.stdout.startswith(dialogue.ACTION_MENU), session.stdout)
        self.assertEqual(session.files["zelkcbsp.bat"],
                         f'"{game_dir}\\tools\\q3map.exe" "{game_dir}{MAPS}\\mymap.map"'.encode())
        # Whatever cmd.exe makes of a device as a program, the session goes on to its end.
        self.assertTrue(session.stdout.endswith(ENDING), session.stdout)
        self.assertEqual(session.returncode, 1)


class FailedStageTest(unittest.TestCase):
    def test_at_most_one_line_after_the_stop_says_what_the_compiler_could_not_do(self):
        def stored(game_dir):
            # With a backslash at its end, which the lines leave out; stars are spaces.
            return game_dir.replace(" ", "*").encode() + b"\\"

        def no_map(game_dir):
            return dialogue.crlf(texts.no_map_at(game_dir + MAPS + r"\mymap.map", game_dir))

        dotted = dialogue.crlf(texts.dot_in_name("arena_v1.2.map", "arena_v1_2.map"))
        # id's q3map would look for the game elsewhere: no "quake" in the directory's name.
        rule = dialogue.crlf(texts.quake_rule(PERCENT_GAME_DIR))
        # directory, map name, whether its file is in the maps folder, preset, the switch of the
        # stage that fails, what follows the stop line
        cases = [
            # The & and the % signs are shown as they are, each % single.
            (Q3MAP2_GAME_DIR, "mymap", False, 1, "-meta", no_map(Q3MAP2_GAME_DIR)),
            # A missing map comes before how id's q3map finds the game.
            (PERCENT_GAME_DIR, "mymap", False, 3, "-vis", no_map(PERCENT_GAME_DIR)),
            # The dot matters only where the map is lit.
            (PERCENT_GAME_DIR, "arena_v1.2", True, 3, "-vis", rule),
            # q3map2 is told where the game is.
            (Q3MAP2_GAME_DIR, "mymap", True, 3, "-vis", b""),
            # The last "quake" of the map's path is in its name.
            (GAME_DIR, "quakepool", True, 3, "-vis", dialogue.crlf(texts.QUAKE_IN_MAP_NAME)),
            # At either light stage, for either compiler; before id's rule on the "quake".
            (PERCENT_GAME_DIR, "arena_v1.2", True, 4, "-light", dotted),
            (Q3MAP2_GAME_DIR, "arena_v1.2", True, 5, "-light", dotted),
        ]
        scripts = {"-meta": "zelkcbsp.bat", "-vis": "zelkcvis.bat", "-light": "zelkclight.bat"}
        for game_dir, map_name, there, preset, failing, told in cases:
            with self.subTest(game_dir=game_dir, map_name=map_name, there=there, preset=preset):
                session = run_tool(f"1\n{map_name}\n{preset}\nn\ny\n".encode(), stored(game_dir),
                                   {map_name + ".map": MAP_TEXT} if there else None,
                                   env={"VMC_RECORDER_FAIL_ON": failing}, cwd=game_dir + MAPS)
                calls = session.q3map_args()
                self.assertIn(failing, calls[-1])
                self.assertTrue(session.stdout.endswith(
                    ran_with(len(calls[-1])) + stopped(scripts[failing], map_name) + told
                    + dialogue.END_LINE + ENDING), session.stdout)
                self.assertEqual(session.returncode, 1)


if __name__ == "__main__":
    unittest.main()
