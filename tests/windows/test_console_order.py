"""What one compile and launch show on the console: the tool's messages around what cmd.exe
echoes and what the started programs print, in the order they happened."""
import re
import unittest

import dialogue
from wine_session import GAME_DIR, WORK_DIR, run_tool


def literal(text):
    return re.escape(text)


def echoed(prompt, command):
    # cmd.exe shows an empty line, its prompt and the command; Wine adds a trailing space.
    return re.escape(b"\r\n" + prompt + b">") + rb"\s*" + re.escape(command) + rb" *\r\n"


def printed_by(program, argument_count):
    return re.escape(f"[recorder] {program} ran with {argument_count} arguments\r\n".encode())


class ConsoleOrderTest(unittest.TestCase):
    def test_messages_echoes_and_program_output_in_order(self):
        session = run_tool(b"1\nmymap\n4\ny\ny\n", b"C:\\Games\\Quake*III*Arena")

        game = GAME_DIR.encode()
        q3map = b'"' + game + b'\\tools\\q3map.exe"'
        map_path = b'"' + game + b'\\korvadune\\maps\\mymap.map"'
        work = WORK_DIR.encode()
        expected = b"".join([
            literal(dialogue.up_to_compile_menu()),
            literal(dialogue.SELECTED[4]),
            echoed(work, q3map + b" " + map_path), printed_by("q3map.exe", 1),
            echoed(work, q3map + b' "-vis" ' + map_path), printed_by("q3map.exe", 2),
            echoed(work, q3map + b' "-light" ' + map_path), printed_by("q3map.exe", 2),
            literal(dialogue.finished(4, "mymap")),
            literal(dialogue.RUN_QUESTION + dialogue.END_LINE),
            echoed(work, b"cd.."),
            echoed(game + rb"\korvadune", b"cd.."),
            echoed(game, b'"' + game + b'\\quake3.exe" +set sv_pure 0 +set fs_game '
                   b'korvadune +set g_gametype 0 +devmap "mymap"'),
            printed_by("quake3.exe", 11),
            literal(dialogue.QUIT_QUESTION),
        ])
        if not re.fullmatch(expected, session.stdout):
            self.fail("console output not as expected:\n" + session.stdout.decode("latin-1"))


if __name__ == "__main__":
    unittest.main()
