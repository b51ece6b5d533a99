"""Characters that cmd.exe treats specially, in the map name and in the game directory."""
import unittest

import dialogue
import dialogue_texts as texts
from wine_session import PERCENT_GAME_DIR, run_tool, required_env

STORED_GAME_DIR = b"C:\\Games\\Quake*III*Arena"


class SpecialCharacterTest(unittest.TestCase):
    def test_percent_signs_arrive_single_and_unexpanded(self):
        # %OS% is set under Wine: a script that kept the signs single would pass Windows_NT.
        stored = PERCENT_GAME_DIR.replace(" ", "*").encode()
        session = run_tool(b"1\na%OS%b%\n2\ny\ny\n", stored)

        map_path = PERCENT_GAME_DIR + r"\korvadune\maps\a%OS%b%.map"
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
            "map name": (b"1\nx\"&evil.exe&\"\n1\ny\ny\n", STORED_GAME_DIR),
            # A typed directory loses its quotes; one stored by hand keeps them.
            "directory": (b"1\nmymap\n1\ny\ny\n", STORED_GAME_DIR + b'"&evil.exe&"'),
        }
        for where, (typed, stored) in cases.items():
            with self.subTest(where=where):
                session = run_tool(typed, stored, {"evil.exe": required_env("VMC_RECORDER")})
                self.assertEqual(session.calls, [])
                self.assertTrue(session.stdout.endswith(
                    dialogue.CANNOT_COMPILE + dialogue.RUN_QUESTION + dialogue.END_LINE
                    + dialogue.CANNOT_RUN + dialogue.QUIT_QUESTION), session.stdout)
                self.assertEqual(sorted(session.files), ["zelkdir.dat"])

    def test_ampersands_of_a_typed_directory_stay_inside_its_quoted_paths(self):
        # Every quote of the line is dropped, not only those at its ends; what is left is a
        # directory that does not exist, which cmd.exe looks for as one path.
        typed = b'2\nC:\\Games\\Quake III Arena"&evil.exe&"\n1\nmymap\n1\ny\ny\n'
        session = run_tool(typed, STORED_GAME_DIR, {"evil.exe": required_env("VMC_RECORDER")})
        self.assertEqual(session.calls, [])
        self.assertEqual(session.files["zelkdir.dat"], STORED_GAME_DIR + b"&evil.exe&")
        game_dir = r"C:\Games\Quake III Arena&evil.exe&"
        self.assertIn(dialogue.CHANGE_DIR + dialogue.crlf(texts.no_compiler_note(game_dir)),
                      session.stdout)
        self.assertIn(dialogue.crlf(
            "\nCompiling mymap stopped: zelkcbsp.bat ended with exit code 9009.\n"
            + texts.no_compiler_at(game_dir + r"\tools\q3map.exe", game_dir)), session.stdout)
        self.assertTrue(session.stdout.endswith(
            dialogue.crlf(texts.no_game_at(game_dir + r"\quake3.exe", game_dir))
            + dialogue.QUIT_QUESTION), session.stdout)


if __name__ == "__main__":
    unittest.main()
