"""Under Wine's cmd.exe: a map handed to the .exe on its command line, as Explorer passes a file
dropped on it, is compiled in its korvadune\\maps folder whatever the working folder, and the
game starts in the directory above; alone on its console the tool waits for Enter at its end."""
import shutil
import unittest

import dialogue
from wine_session import MAP_TEXT, Terminal, required_env, run_tool, unix_path

# Spaces and a letter outside ASCII, which the command line brings in wide characters and the
# scripts must name in the console's code page (437 here; the ANSI one, 1252, spells "ä" with
# another byte).
GAME = "C:\\Games\\Qu\u00e4ke Arena"
MAP = GAME + r"\korvadune\maps\box.map"
ELSEWHERE = r"C:\Elsewhere"
PRESS_ENTER = b"Press Enter to close this window."


class GivenMapTest(unittest.TestCase):
    def setUp(self):
        self.addCleanup(shutil.rmtree, unix_path(GAME), ignore_errors=True)
        recorder = required_env("VMC_RECORDER")
        unix_path(GAME + r"\tools").mkdir(parents=True, exist_ok=True)
        unix_path(GAME + r"\korvadune\maps").mkdir(parents=True, exist_ok=True)
        shutil.copyfile(recorder, unix_path(GAME + r"\tools\q3map.exe"))
        shutil.copyfile(recorder, unix_path(GAME + r"\quake3.exe"))
        unix_path(MAP).write_bytes(MAP_TEXT)

    def test_a_dropped_map_compiles_in_its_maps_folder_and_the_game_starts_above_it(self):
        session = run_tool(b"", args=["--preset", "4", "--run", MAP], cwd=ELSEWHERE)

        self.assertEqual(session.returncode, 0, session.stderr)
        self.assertEqual(session.q3map_args(), [[MAP], ["-vis", MAP], ["-light", MAP]])
        compiles = [call.cwd for call in session.calls if call.program == "q3map.exe"]
        self.assertEqual(compiles, [GAME + r"\korvadune\maps"] * 3)
        game = [call for call in session.calls if call.program == "quake3.exe"]
        self.assertEqual([(call.cwd, call.args[-1]) for call in game], [(GAME, "box")])
        self.assertIn(dialogue.finished(4, "box.map"), session.stdout)
        # Nothing stored, in the working folder or the maps folder.
        self.assertEqual(session.files, {})
        self.assertFalse(unix_path(GAME + r"\korvadune\maps\zelkdir.dat").exists())

    def test_a_refused_command_line_gets_one_line_and_status_2(self):
        session = run_tool(b"", args=["--preset", "9", MAP], cwd=ELSEWHERE)
        self.assertEqual((session.returncode, session.stdout, session.stderr),
                         (2, b"", b"vantorm-map-compiler: --preset takes a number from 1 to 5; "
                          b"try vantorm-map-compiler --help\r\n"))
        self.assertEqual(session.calls, [])

    def test_a_map_path_that_the_code_page_cannot_hold_is_refused_not_bent(self):
        # Code page 437 has no "ā"; bent to its nearest letter, the path would name the decoy's
        # map, and that would be compiled.
        game = "C:\\Games\\Qu\u0101ke Arena"
        for folder in (game, r"C:\Games\Quake Arena"):
            self.addCleanup(shutil.rmtree, unix_path(folder), ignore_errors=True)
            unix_path(folder + r"\tools").mkdir(parents=True, exist_ok=True)
            unix_path(folder + r"\korvadune\maps").mkdir(parents=True, exist_ok=True)
            shutil.copyfile(required_env("VMC_RECORDER"), unix_path(folder + r"\tools\q3map.exe"))
            unix_path(folder + r"\korvadune\maps\box.map").write_bytes(MAP_TEXT)
        session = run_tool(b"", args=["--preset", "1", "--no-run",
                                      game + r"\korvadune\maps\box.map"], cwd=ELSEWHERE)
        self.assertEqual((session.returncode, session.stdout, session.stderr),
                         (2, b"", b"vantorm-map-compiler: C:\\Games\\Qu?ke Arena\\korvadune\\maps\\"
                          b"box.map cannot be written in the console's code page; rename the "
                          b"folders or the map with letters it holds.\r\n"))
        self.assertEqual(session.calls, [])

    def test_after_chcp_65001_a_map_with_a_letter_outside_ascii_is_written_in_utf_8(self):
        # UTF-8 holds every letter: nothing of the path may be taken for lost. (Wine's cmd.exe
        # reads the script in code page 437 even so, and finds no compiler; Windows' reads UTF-8.)
        terminal = Terminal(self, code_page=65001, args=["--preset", "1", "--no-run", MAP])
        terminal.wait_for(dialogue.SELECTED[1])
        terminal.status()
        script = unix_path(GAME + r"\korvadune\maps\zelkcbsp.bat").read_bytes()
        self.assertEqual(script, f'"{GAME}\\tools\\q3map.exe" "{MAP}"'.encode())

    def test_alone_on_its_console_with_its_input_redirected_it_waits_for_no_enter(self):
        # As in an editor's build window: no Enter could come, and the input stays open.
        terminal = Terminal(self, args=["--preset", "1", "--no-run", MAP], piped_input=True)
        terminal.wait_for(dialogue.finished(1, "box.map"))
        self.assertEqual(terminal.status(), 0)
        self.assertNotIn(PRESS_ENTER, terminal.screen)

    def test_alone_on_its_console_it_waits_for_enter_after_a_compile_and_a_refusal(self):
        terminal = Terminal(self, args=["--preset", "1", "--no-run", MAP])
        terminal.wait_for(dialogue.finished(1, "box.map") + PRESS_ENTER)
        self.assertIsNone(terminal.process.poll())
        terminal.type(b"\r")
        self.assertEqual(terminal.status(), 0)

        terminal = Terminal(self, args=[r"C:\Games\none.map"])
        terminal.wait_for(b"vantorm-map-compiler: there is no map at C:\\Games\\none.map.\r\n"
                          + PRESS_ENTER)
        self.assertIsNone(terminal.process.poll())
        terminal.type(b"\r")
        self.assertEqual(terminal.status(), 2)


if __name__ == "__main__":
    unittest.main()
