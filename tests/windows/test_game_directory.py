"""The Quake III Arena directory, under Wine: a note before the first menu when the typed or
stored directory is empty, holds no tools\\q3map.exe or is not a full path; a directory pasted in
quotes, with blanks around it; one backslash wherever the tool joins it with a path of the game,
with a backslash typed at its end too; and a dot in its name, which the map compiler must not take
for the map's extension."""
import unittest

import dialogue
import dialogue_texts as texts
from wine_session import (DOT_GAME_DIR, FOLDERS_GAME_DIR, GAME_DIR, OEM_GAME_DIR_BYTES, WORK_DIR,
                          run_tool)

STORED_GAME_DIR = b"C:\\Games\\Quake*III*Arena"
GAME_ARGS = ["+set", "sv_pure", "0", "+set", "fs_game", "korvadune", "+set", "g_gametype", "0",
             "+devmap", "mymap"]


def note(directory):
    return dialogue.crlf(texts.no_compiler_note(directory))


def relative(directory):
    return dialogue.crlf(texts.relative_note(directory))


class GameDirectoryTest(unittest.TestCase):
    def test_only_an_empty_or_relative_directory_or_one_without_the_map_compiler_is_noted(self):
        # typed lines, zelkdir.dat before the run, what the run shows up to the action menu
        cases = [
            # A folder that is not there at all.
            (b"C:\\Games\\Nowhere\n", None, dialogue.FIRST_RUN + note("C:\\Games\\Nowhere")),
            # Names that no Windows folder can have: the system calls them invalid, not missing.
            (b"C:\\Games\\Quake|III\n", None, dialogue.FIRST_RUN + note("C:\\Games\\Quake|III")),
            (b"C:\\Q3?\n", None, dialogue.FIRST_RUN + note("C:\\Q3?")),
            # A later run checks the stored directory before its first menu, and only then.
            (b"7\n", b"", dialogue.NO_DIRECTORY + dialogue.ACTION_MENU + dialogue.NOT_VALID),
            (b"", b"C:\\Games\\Nowhere", note("C:\\Games\\Nowhere")),
            # A folder in place of the compiler; stars are spaces, and the separators at the end
            # are dropped for the lookup only.
            (b"2\nC:\\Games\\Folder*Programs\\/\n", STORED_GAME_DIR,
             dialogue.ACTION_MENU + dialogue.CHANGE_DIR + note(FOLDERS_GAME_DIR + "\\/")),
            # Looked for by its bytes in the console's code page, as cmd.exe reads the scripts.
            (OEM_GAME_DIR_BYTES + b"\n", None, dialogue.FIRST_RUN),
            (GAME_DIR.encode() + b"\\\n", None, dialogue.FIRST_RUN),
            # The game's folder from here, where the compile finds its compiler, but not from
            # where runmap.bat starts the game: noted in place of the other notes.
            (b"..\\..\n", None, dialogue.FIRST_RUN + relative("..\\..")),
            (b"", b"Q3A", relative("Q3A")),
            # From the root of the working folder's drive: a full path.
            (b"\\Games\\Quake III Arena\n", None, dialogue.FIRST_RUN),
        ]
        for typed, settings, dialogue_shown in cases:
            with self.subTest(typed=typed):
                session = run_tool(typed + b"1\nmymap\n0\n", settings)
                # Nothing between the note and the menu that follows it.
                self.assertEqual(session.stdout, dialogue_shown + dialogue.up_to_compile_menu())
                self.assertEqual(session.returncode, 0)

    def test_directory_pasted_in_quotes_compiles_and_launches(self):
        # Explorer's "Copy as path" and a folder dragged into the console give the path in
        # quotes; a quote inside the line goes as well.
        map_path = GAME_DIR + r"\korvadune\maps\mymap.map"
        # Blanks around the path, as a paste may bring, go too: a leading one would make it
        # relative.
        for typed in (b'"C:\\Games\\Quake III Arena"', b'C:\\Games\\"Quake III Arena"',
                      b' \t"C:\\Games\\Quake III Arena"\t '):
            with self.subTest(typed=typed):
                session = run_tool(typed + b"\n1\nmymap\n1\ny\ny\n")
                self.assertEqual(session.files["zelkdir.dat"], STORED_GAME_DIR)
                # No note: the compiler was looked for where it is.
                self.assertTrue(session.stdout.startswith(
                    dialogue.FIRST_RUN + dialogue.up_to_compile_menu()), session.stdout)
                self.assertEqual([(call.program, call.cwd, call.args) for call in session.calls], [
                    ("q3map.exe", WORK_DIR, [map_path]),
                    ("quake3.exe", GAME_DIR, GAME_ARGS),
                ])
                compile_call, game = session.calls
                self.assertTrue(compile_call.cmdline.startswith(
                    f'"{GAME_DIR}\\tools\\q3map.exe" "{map_path}"'), compile_call.cmdline)
                self.assertTrue(game.cmdline.startswith(f'"{GAME_DIR}\\quake3.exe" '),
                                game.cmdline)
                self.assertTrue(session.stdout.endswith(
                    b"[recorder] quake3.exe ran with 11 arguments\r\n" + dialogue.QUIT_QUESTION),
                    session.stdout)
                self.assertEqual(session.returncode, 0)

    def test_map_path_in_a_directory_with_a_dot_has_an_extension_of_its_own(self):
        # The map compiler would take ".32\korvadune\maps\mymap" for the extension of a path
        # without one of its own, and look for a map outside the game.
        typed = DOT_GAME_DIR.encode() + b"\n1\nmymap\n4\ny\ny\n"
        session = run_tool(typed, cwd=DOT_GAME_DIR + r"\korvadune\maps")
        map_path = DOT_GAME_DIR + r"\korvadune\maps\mymap.map"
        self.assertEqual([(call.program, call.args) for call in session.calls], [
            ("q3map.exe", [map_path]),
            ("q3map.exe", ["-vis", map_path]),
            ("q3map.exe", ["-light", map_path]),
            ("quake3.exe", GAME_ARGS),
        ])
        # The directory's compiler was found, and the game started in the directory.
        self.assertTrue(session.stdout.startswith(
            dialogue.FIRST_RUN + dialogue.up_to_compile_menu()), session.stdout)
        self.assertEqual(session.calls[-1].cwd, DOT_GAME_DIR)
        self.assertIn(dialogue.finished(4, "mymap") + dialogue.RUN_QUESTION, session.stdout)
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
