"""A yes at the run question starts quake3.exe through runmap.bat under Wine's cmd.exe."""
import unittest

from wine_session import GAME_DIR, run_tool

GAME_ARGS = ["+set", "sv_pure", "0", "+set", "fs_game", "korvadune", "+set", "g_gametype", "0",
             "+devmap", "mymap"]


class LaunchTest(unittest.TestCase):
    def test_yes_starts_the_game_two_levels_up_with_the_mod_and_map(self):
        session = run_tool(b"1\nmymap\n1\ny\ny\n", b"C:\\Games\\Quake*III*Arena")
        self.assertEqual([call.program for call in session.calls], ["q3map.exe", "quake3.exe"])
        game = session.calls[1]
        self.assertEqual(game.args, GAME_ARGS)
        self.assertEqual(game.cwd, r"C:\work")
        self.assertEqual(game.cmdline, f'"{GAME_DIR}\\quake3.exe" +set sv_pure 0 '
                         '+set fs_game korvadune +set g_gametype 0 +devmap "mymap"')


if __name__ == "__main__":
    unittest.main()
