"""The .exe on a terminal, where Wine gives it a console: Ctrl+C during a compile and at a
prompt, a window that would close with the tool, and a game directory typed with a letter outside
ASCII, in the console's code page and in another one set with chcp."""
import re
import shutil
import unittest

import dialogue
from wine_session import (GAME_DIR, MAP_TEXT, OEM_GAME_DIR, OEM_GAME_DIR_BYTES, WORK_DIR,
                          Terminal, required_env, unix_path)

STORED_GAME_DIR = b"C:\\Games\\Quake*III*Arena"
MAP_PATH = GAME_DIR + r"\korvadune\maps\mymap.map"
# Made by the test when the key is to be pressed; C:\records is emptied for each session.
CTRL_C_NOW = r"C:\records\press-ctrl-c"
PRESS_ENTER = b"Press Enter to close this window."
# The key is sent in many sessions: the handler's thread runs late in only some of them.
TRIES = 10
STAGES = {"zelkcvis.bat": [[MAP_PATH], ["-vis", MAP_PATH]],
          "zelkclight.bat": [[MAP_PATH], ["-vis", MAP_PATH], ["-light", MAP_PATH]]}


class TerminalTest(unittest.TestCase):
    def test_ctrl_c_during_a_compile_stops_the_preset_and_the_session_goes_on(self):
        # The vis stage's compiler sends Ctrl+C to the console, as a typed key would. Wine's
        # cmd.exe ends the script at once, but the event may reach the tool only as the light
        # stage's interpreter starts; either stage may be the one named, and only it.
        terminal = Terminal(self, STORED_GAME_DIR, env={"VMC_RECORDER_CTRL_C_ON": "-vis"})
        terminal.answer([(b"Which num?: ", b"1\r"), (b"compile: ", b"mymap\r"),
                         (b"Which num?: ", b"4\r")])
        terminal.wait_for(dialogue.RUN_QUESTION)
        stop = re.search(rb"\r\nCompiling mymap stopped: (zelkcvis\.bat|zelkclight\.bat) was "
                         rb"interrupted\.\r\n\r\n" + re.escape(dialogue.RUN_QUESTION) + rb"$",
                         terminal.screen)
        self.assertIsNotNone(stop, terminal.screen)
        self.assertEqual(terminal.q3map_args(), STAGES[stop.group(1).decode()])
        self.assertNotIn(b"Finished", terminal.screen)
        # The key noted in that compile does not stop the next one, whose BSP preset has no vis
        # stage to send another.
        terminal.type(b"n\r")
        terminal.answer([(dialogue.QUIT_QUESTION, b"n\r"), (b"compile: ", b"mymap\r"),
                         (b"Which num?: ", b"1\r")])
        terminal.wait_for(dialogue.SELECTED[1])
        terminal.wait_for(dialogue.RUN_QUESTION)
        self.assertTrue(terminal.screen.endswith(
            dialogue.finished(1, "mymap") + dialogue.RUN_QUESTION), terminal.screen)
        terminal.type(b"n\r")
        terminal.wait_for(dialogue.QUIT_QUESTION)
        terminal.type(b"y\r")
        self.assertEqual(terminal.status(), 1)

    def test_ctrl_c_in_the_last_stage_is_told_however_late_the_handler_runs(self):
        # The light stage's compiler sends the key and ends with 0 once it arrives, so that only
        # the tool's handler, run on a thread of its own, tells of it; the tool must not judge the
        # stage before that thread has run, nor be ended by it afterwards.
        stopped = dialogue.crlf("\nCompiling mymap stopped: zelkclight.bat was interrupted.\n\n")
        env = {"VMC_RECORDER_CTRL_C_ON": "-light"}
        for attempt in range(TRIES):
            with self.subTest(flow="dialogue", attempt=attempt):
                terminal = Terminal(self, STORED_GAME_DIR, env=env)
                terminal.answer([(b"Which num?: ", b"1\r"), (b"compile: ", b"mymap\r"),
                                 (b"Which num?: ", b"4\r")])
                terminal.wait_for(dialogue.RUN_QUESTION)
                self.assertTrue(terminal.screen.endswith(stopped + dialogue.RUN_QUESTION),
                                terminal.screen)
                terminal.type(b"n\r")
                terminal.answer([(dialogue.QUIT_QUESTION, b"y\r")])
                self.assertEqual(terminal.status(), 1)
            with self.subTest(flow="map handed to the tool", attempt=attempt):
                terminal = Terminal(self, env=env, args=[MAP_PATH],
                                    extra_files={"mymap.map": MAP_TEXT})
                terminal.answer([(b"Which num?: ", b"4\r")])
                terminal.wait_for(dialogue.RUN_QUESTION)
                self.assertTrue(terminal.screen.endswith(
                    stopped.replace(b"mymap", b"mymap.map") + dialogue.RUN_QUESTION),
                    terminal.screen)
                terminal.type(b"n\r")
                terminal.wait_for(PRESS_ENTER)
                terminal.type(b"\r")
                self.assertEqual(terminal.status(), 1)

    def test_ctrl_c_at_a_prompt_after_a_compile_ends_the_tool(self):
        # The compiler leaves a sender on the console, which sends the key once the tool asks
        # its question, with the compile's step over. (A Ctrl+C typed on the terminal does not
        # do: Wine's console makes it the end of the input.)
        terminal = Terminal(self, STORED_GAME_DIR, env={"VMC_RECORDER_CTRL_C_ONCE": CTRL_C_NOW})
        terminal.answer([(b"Which num?: ", b"1\r"), (b"compile: ", b"mymap\r"),
                         (b"Which num?: ", b"1\r")])
        terminal.wait_for(dialogue.finished(1, "mymap") + dialogue.RUN_QUESTION)
        unix_path(CTRL_C_NOW).write_bytes(b"")
        # The system's handler of last resort ends the tool: with STATUS_CONTROL_C_EXIT on
        # Windows, with 0 under Wine. A handler of the tool's own left in place would keep it
        # waiting for the answer.
        self.assertIn(terminal.status(), (0, 0xC000013A & 0xFF))

    def test_settings_that_cannot_be_opened_wait_for_enter_in_a_window_of_their_own(self):
        # Started from this terminal, the tool is the only program on Wine's console, as one
        # started by a double click is: its window would close before the line could be read.
        terminal = Terminal(self, folders=["zelkdir.dat"])
        terminal.wait_for(b"Press Enter to close this window.")
        # Standard output is empty: the screen shows the error stream's line and request only.
        self.assertEqual(terminal.screen, b"vantorm-map-compiler: cannot open zelkdir.dat: "
                         b"Permission denied\r\nPress Enter to close this window.")
        # Shown as typed: the tool is still reading its line.
        terminal.type(b"x")
        terminal.wait_for(b"x")
        self.assertIsNone(terminal.process.poll())
        terminal.type(b"\r")
        self.assertEqual(terminal.status(), 1)

    def test_leak_in_a_game_directory_typed_with_a_letter_outside_ascii(self):
        # The terminal speaks UTF-8; the console hands the tool the letter in its code page.
        terminal = Terminal(self)
        terminal.answer([(b"Directory: ", OEM_GAME_DIR.encode() + b"\r"),
                         (b"Which num?: ", b"1\r"), (b"compile: ", b"leak\r"),
                         (b"Which num?: ", b"4\r")])
        terminal.wait_for(dialogue.RUN_QUESTION)
        self.assertEqual((unix_path(WORK_DIR) / "zelkdir.dat").read_bytes(), OEM_GAME_DIR_BYTES)
        # Its map compiler was found: no note after the dialogue.
        self.assertNotIn(b"Note:", terminal.screen)
        self.assertEqual(terminal.q3map_args(), [[OEM_GAME_DIR + r"\korvadune\maps\leak.map"]])
        self.assertIn(dialogue.crlf("\nCompiling leak stopped: the map leaks.\nleak.lin, beside "
                                    "the map, traces the leak; load it in the map editor as a "
                                    "pointfile.\n\n") + dialogue.RUN_QUESTION, terminal.screen)
        terminal.type(b"n\r")
        terminal.wait_for(dialogue.QUIT_QUESTION)
        terminal.type(b"y\r")
        self.assertEqual(terminal.status(), 1)

    def test_directory_typed_after_chcp_is_looked_up_in_the_new_code_page(self):
        # After chcp 850 the console hands the tool the letter as 0x9B, which in the OEM code
        # page, 437, is another letter, and in the ANSI one, 1252, yet another: read in either,
        # the path names no folder and the note follows the dialogue.
        game_dir = "C:\\Games\\Q\u00f8"
        self.addCleanup(shutil.rmtree, unix_path(game_dir), ignore_errors=True)
        unix_path(game_dir + r"\tools").mkdir(parents=True)
        shutil.copyfile(required_env("VMC_RECORDER"), unix_path(game_dir + r"\tools\q3map.exe"))
        terminal = Terminal(self, code_page=850)
        terminal.answer([(b"Directory: ", game_dir.encode() + b"\r")])
        terminal.wait_for(dialogue.ACTION_MENU)
        self.assertEqual((unix_path(WORK_DIR) / "zelkdir.dat").read_bytes(), b"C:\\Games\\Q\x9b")
        self.assertNotIn(b"Note:", terminal.screen)
        # 0 at the compile menu ends the tool.
        terminal.type(b"1\r")
        terminal.answer([(b"compile: ", b"mymap\r"), (b"Which num?: ", b"0\r")])
        self.assertEqual(terminal.status(), 0)


if __name__ == "__main__":
    unittest.main()
