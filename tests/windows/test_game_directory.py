"""The Quake III Arena directory as typed, under Wine: a note after the dialogue when it holds no
tools\\q3map.exe, and one backslash wherever the tool joins it with a path of the game, with a
backslash typed at its end too."""
import unittest

import dialogue
import dialogue_texts as texts
from wine_session import FOLDERS_GAME_DIR, GAME_DIR, OEM_GAME_DIR_BYTES, run_tool

STORED_GAME_DIR = b"C:\\Games\\Quake*III*Arena"


def note(directory):
    return dialogue.crlf(texts.no_compiler_note(directory))


class TypedDirectoryTest(unittest.TestCase):
    def test_only_a_directory_without_the_map_compiler_is_noted_after_its_dialogue(self):
        # typed lines, zelkdir.dat before the run, what the run shows up to the action menu
        cases = [
            # A folder that is not there at all.
            (b"C:\\Games\\Nowhere\n", None, dialogue.FIRST_RUN + note("C:\\Games\\Nowhere")),
            # A folder in place of the compiler; stars are spaces, and the separators at the end
            # are dropped for the lookup only.
            (b"2\nC:\\Games\\Folder*Programs\\/\n", STORED_GAME_DIR,
             dialogue.ACTION_MENU + dialogue.CHANGE_DIR + note(FOLDERS_GAME_DIR + "\\/")),
            # Looked for by its bytes in the console's code page, as cmd.exe reads the scripts.
            (OEM_GAME_DIR_BYTES + b"\n", None, dialogue.FIRST_RUN),
            (GAME_DIR.encode() + b"\\\n", None, dialogue.FIRST_RUN),
        ]
        for typed, settings, dialogue_shown in cases:
            with self.subTest(typed=typed):
                session = run_tool(typed + b"1\nmymap\n0\n", settings)
                # Nothing between the note and the menu that follows it.
                self.assertEqual(session.stdout, dialogue_shown + dialogue.up_to_compile_menu())
                self.assertEqual(session.returncode, 0)

    def test_backslash_at_the_end_of_the_directory_gives_one_backslash_at_every_join(self):
        # The map compiler finds the mod's folder among the path's parts; an empty part between
        # two backslashes throws it off.
        session = run_tool(GAME_DIR.encode() + b"\\\n1\nmymap.map\n4\ny\ny\n")
        # Kept as typed.
        self.assertEqual(session.files["zelkdir.dat"], b"C:\\Games\\Quake*III*Arena\\")
        map_path = GAME_DIR + r"\korvadune\maps\mymap.map"
        self.assertEqual([(call.program, call.args) for call in session.calls], [
            ("q3map.exe", [map_path]),
            ("q3map.exe", ["-vis", map_path]),
            ("q3map.exe", ["-light", map_path]),
            # The game loads maps\mymap.bsp, which the map compiler wrote for mymap.map.
            ("quake3.exe", ["+set", "sv_pure", "0", "+set", "fs_game", "korvadune", "+set",
                            "g_gametype", "0", "+devmap", "mymap"]),
        ])
        compiler = f'"{GAME_DIR}\\tools\\q3map.exe" '
        game = f'"{GAME_DIR}\\quake3.exe" '
        for call, program in zip(session.calls, [compiler] * 3 + [game]):
            self.assertTrue(call.cmdline.startswith(program), call.cmdline)
        # The .bsp is named by the map's stem.
        self.assertIn(dialogue.crlf("\nFinished compiling mymap.map into mymap.bsp with a full "
                                    "vis and light performed.\n\n") + dialogue.RUN_QUESTION,
                      session.stdout)
        # The game ran, and nothing is said of it after.
        self.assertTrue(session.stdout.endswith(
            b"[recorder] quake3.exe ran with 11 arguments\r\n" + dialogue.QUIT_QUESTION),
            session.stdout)
        self.assertEqual(session.returncode, 0)


if __name__ == "__main__":
    unittest.main()
