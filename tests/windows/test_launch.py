"""A yes at the run question starts quake3.exe through runmap.bat under Wine's cmd.exe, from
the tool's place in <Quake III Arena>\\korvadune\\maps, as the users' README says."""
import unittest

from wine_session import GAME_DIR, run_tool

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


if __name__ == "__main__":
    unittest.main()
