"""Characters that cmd.exe treats specially, in the map name and in the game directory."""
import unittest

import dialogue
from wine_session import PERCENT_GAME_DIR, run_tool, required_env


class SpecialCharacterTest(unittest.TestCase):
    def test_percent_signs_arrive_single_and_unexpanded(self):
        # %OS% is set under Wine: a script that kept the signs single would pass Windows_NT.
        stored = PERCENT_GAME_DIR.replace(" ", "*").encode()
        session = run_tool(b"1\na%OS%b%\n2\ny\ny\n", stored)

        map_path = PERCENT_GAME_DIR + r"\korvadune\maps\a%OS%b%"
        self.assertEqual([(call.program, call.args) for call in session.calls], [
            ("q3map.exe", [map_path]),
            ("q3map.exe", ["-vis", "-fast", map_path]),
            ("quake3.exe", ["+set", "sv_pure", "0", "+set", "fs_game", "korvadune", "+set",
                            "g_gametype", "0", "+devmap", "a%OS%b%"]),
        ])
        compiler = PERCENT_GAME_DIR + r"\tools\q3map.exe"
        game = PERCENT_GAME_DIR + r"\quake3.exe"
        for call, program in zip(session.calls, [compiler, compiler, game]):
            self.assertTrue(call.cmdline.startswith(f'"{program}" '), call.cmdline)

    def test_double_quote_starts_nothing(self):
        # Unrefused, the quote would end the quoted path and run evil.exe from the work folder.
        cases = {
            "map name": (b"1\nx\"&evil.exe&\"\n1\ny\ny\n", b"C:\\Games\\Quake*III*Arena"),
            "directory": (b"2\nC:\\Games\\Quake III Arena\"&evil.exe&\"\n1\nmymap\n1\ny\ny\n",
                          b"C:\\Games\\Quake*III*Arena"),
        }
        for where, (typed, stored) in cases.items():
            with self.subTest(where=where):
                session = run_tool(typed, stored, {"evil.exe": required_env("VMC_RECORDER")})
                self.assertEqual(session.calls, [])
                self.assertTrue(session.stdout.endswith(
                    dialogue.CANNOT_COMPILE + dialogue.RUN_QUESTION + dialogue.END_LINE
                    + dialogue.CANNOT_RUN + dialogue.QUIT_QUESTION), session.stdout)
                self.assertEqual(sorted(session.files), ["zelkdir.dat"])


if __name__ == "__main__":
    unittest.main()
