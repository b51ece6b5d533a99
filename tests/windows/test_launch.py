"""A yes at the run question starts quake3.exe through runmap.bat under Wine's cmd.exe, from
the tool's place in <Quake III Arena>\\korvadune\\maps, as the users' README says; started
elsewhere, the tool notes first that the game would not start in the game directory, unless the
directory holds no game. A launch that fails where the directory holds no game says so, and
where it holds the map compiler, that the game must be named quake3.exe."""
import ntpath
import re
import shutil
import unittest

import dialogue
import dialogue_texts as texts
from wine_session import (FOLDERS_GAME_DIR, GAME_DIR, NO_GAME_DIR, OEM_GAME_DIR_BYTES, WORK_DIR,
                          required_env, run_tool, unix_path)

GAME_ARGS = ["+set", "sv_pure", "0", "+set", "fs_game", "korvadune", "+set", "g_gametype", "0",
             "+devmap", "mymap"]


class LaunchTest(unittest.TestCase):
    def test_yes_starts_the_game_in_the_game_directory_with_the_mod_and_map(self):
        session = run_tool(b"1\nmymap\n1\ny\ny\n", b"C:\\Games\\Quake*III*Arena")
        self.assertEqual([call.program for call in session.calls], ["q3map.exe", "quake3.exe"])
        compile_call, game = session.calls
        # The compile ran where the tool runs, beside the maps.
        self.assertEqual(compile_call.cwd, r"C:\Games\Quake III Arena\korvadune\maps")
        self.assertEqual(game.args, GAME_ARGS)
        # The game takes its current directory as its base path.
        self.assertEqual(game.cwd, r"C:\Games\Quake III Arena")
        game_line = (f'"{GAME_DIR}\\quake3.exe" +set sv_pure 0 +set fs_game korvadune '
                     '+set g_gametype 0 +devmap "mymap"')
        self.assertEqual(game.cmdline, game_line)
        # Line ends as CR LF, not the CR CR LF of the C runtime's text mode over our own CR; no
        # line end after the last line.
        self.assertEqual(session.files["runmap.bat"], b"cd..\r\ncd..\r\n" + game_line.encode())

    def test_note_when_the_game_would_start_outside_the_game_directory(self):
        note = dialogue.crlf("Note: the game starts two folders up from here, which is not the "
                             "Quake III Arena directory; start this tool in its korvadune\\maps "
                             "folder so that the game finds its data.\n")
        elsewhere = r"C:\Elsewhere\a\b"
        cases = [
            # working folder, stored directory, noted, exit status, the game started
            (elsewhere, b"C:\\Games\\Quake*III*Arena", True, 0, True),
            # The same folder by other names.
            (WORK_DIR, b"c:\\games\\QUAKE*III*ARENA", False, 0, True),
            (WORK_DIR, b"C:\\Games\\Quake*III*Arena\\", False, 0, True),
            # Found on disk by its bytes in the console's code page, as cmd.exe reads them.
            (WORK_DIR, OEM_GAME_DIR_BYTES, True, 0, True),
            # A directory that does not exist says nothing: the game's own error will. (Its
            # compile fails: there is no map compiler.)
            (elsewhere, b"C:\\Games\\No*Such*Dir", False, 1, False),
            # Nor does one without the game, which fails wherever it starts; a folder in its
            # place is no game either.
            (elsewhere, NO_GAME_DIR.replace(" ", "*").encode(), False, 0, False),
            (elsewhere, FOLDERS_GAME_DIR.replace(" ", "*").encode(), False, 1, False),
        ]
        for cwd, stored, noted, status, started in cases:
            with self.subTest(cwd=cwd, stored=stored):
                session = run_tool(b"1\nmymap\n1\ny\ny\n", stored, cwd=cwd)
                # Right after the run answer's line end, before the interpreter's first prompt.
                answered = dialogue.RUN_QUESTION + dialogue.END_LINE
                launch = session.stdout[session.stdout.index(answered) + len(answered):]
                # A compile that failed is said first.
                failed = dialogue.crlf(texts.no_bsp("mymap.bsp")) if status else b""
                self.assertTrue(launch.startswith(failed + (note if noted else b"") + b"\r\n"
                                                  + cwd.encode() + b">cd.."), launch)
                self.assertEqual(session.returncode, status)
                games = [call.cwd for call in session.calls if call.program == "quake3.exe"]
                self.assertEqual(games, [ntpath.dirname(ntpath.dirname(cwd))] if started else [])

    def test_game_missing_from_the_directory_is_named_after_a_failed_launch(self):
        # Only for this test: a map compiler at the root of the working folder's drive.
        self.addCleanup(shutil.rmtree, unix_path(r"C:\tools"), ignore_errors=True)
        unix_path(r"C:\tools").mkdir(exist_ok=True)
        shutil.copyfile(required_env("VMC_RECORDER"), unix_path(r"C:\tools\q3map.exe"))
        # directory, started in its maps folder; environment; what ends the launch
        cases = [
            # The map compiler is there, so the directory is right: the game goes by another
            # name. (A directory without the compiler, or with a folder in its place, gets the
            # advice to change it: see test_failures.)
            (NO_GAME_DIR, {},
             dialogue.crlf(texts.game_by_another_name(NO_GAME_DIR + r"\quake3.exe"))),
            # With no directory set the paths are rooted at the working folder's drive, where
            # that compiler is no sign of a right directory.
            ("", {}, dialogue.crlf(texts.no_game_at(r"\quake3.exe", ""))),
            # A game that is there and fails says nothing of the directory.
            (GAME_DIR, {"VMC_RECORDER_FAIL_ON": "+devmap"},
             b"[recorder] quake3.exe ran with 11 arguments\r\n"),
        ]
        for game_dir, env, ending in cases:
            with self.subTest(game_dir=game_dir):
                session = run_tool(b"1\nmymap\n1\ny\ny\n", game_dir.replace(" ", "*").encode(),
                                   env=env, cwd=(game_dir or GAME_DIR) + r"\korvadune\maps")
                self.assertIn(dialogue.finished(1, "mymap"), session.stdout)
                # After what the interpreter showed of the launch.
                self.assertRegex(session.stdout, re.escape(b'+devmap "mymap"') + rb" *\r\n"
                                 + re.escape(ending + dialogue.QUIT_QUESTION) + rb"\Z")
                # The compile completed; the launch does not count.
                self.assertEqual(session.returncode, 0)

    def test_no_note_when_runmap_bat_cannot_be_written(self):
        # Nothing is about to run, so where the game would start does not matter.
        session = run_tool(b"1\nmymap\n1\ny\ny\n", b"C:\\Games\\Quake*III*Arena",
                           folders=["runmap.bat"], cwd=r"C:\Elsewhere\a\b")
        self.assertTrue(session.stdout.endswith(
            dialogue.RUN_QUESTION + dialogue.END_LINE
            + b"Cannot run the map: runmap.bat could not be written: Permission denied.\r\n"
            + dialogue.QUIT_QUESTION), session.stdout)
        self.assertEqual([call.program for call in session.calls], ["q3map.exe"])


if __name__ == "__main__":
    unittest.main()
