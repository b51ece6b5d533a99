"""The dialogue of the real executable, byte for byte."""

import errno
import os
import unittest

from harness import (ACTION_MENU, ACTION_NOT_VALID, CHANGE_DIR, COMPILE_MENU, FIRST_RUN,
                     MAP_NAME_TOO_LONG, MAP_PROMPT, QUIT_NOT_VALID, QUIT_QUESTION,
                     NO_DIRECTORY, RUN_NOT_VALID, RUN_QUESTION, ToolTestCase, bsp_done, crlf,
                     no_compiler_note, not_stored)
from dialogue_texts import relative_note

# A map prompt answered: the word is followed by a line end of the tool's own.
MAP_ANSWERED = MAP_PROMPT + "\n"
SELECTED, DONE = bsp_done("mymap")
PRESET_1 = SELECTED + DONE


class StartUp(ToolTestCase):

    def test_first_run_stores_the_directory_with_stars(self):
        out = self.run_tool(b"C:\\Games\\Quake III Arena\n1\nmymap\n0\n")
        self.assertEqual(out, crlf(FIRST_RUN + ACTION_MENU + MAP_ANSWERED + COMPILE_MENU))
        self.assertEqual(self.read("zelkdir.dat"), b"C:\\Games\\Quake*III*Arena")

    def test_later_run_starts_with_the_action_menu(self):
        self.later_run()
        out = self.run_tool(b"1\nmymap\n0\n")
        self.assertEqual(out, crlf(ACTION_MENU + MAP_ANSWERED + COMPILE_MENU))
        self.assertEqual(self.read("zelkdir.dat"), b"C:\\Games\\Quake*III*Arena")

    def test_settings_file_that_cannot_be_opened_ends_with_one_line_on_standard_error(self):
        os.mkdir(self.path("zelkdir.dat"))
        before = sorted(os.listdir(self.cwd))
        line = "vantorm-map-compiler: cannot open zelkdir.dat: %s\n" % os.strerror(errno.EISDIR)
        out = self.run_tool(b"1\nmymap\n1\nn\ny\n", status=1, stderr=crlf(line))
        self.assertEqual(out, b"")
        self.assertEqual(sorted(os.listdir(self.cwd)), before)

    def test_directory_that_cannot_be_stored_is_said_and_used_for_the_run(self):
        # Readable, but not writable even by root; what it holds is no full path.
        os.symlink("/proc/sys/kernel/ostype", self.path("zelkdir.dat"))
        self.hold_compiler("D:\\Q3 Dir")
        out = self.run_tool(b"2\nD:\\Q3 Dir\n1\nmymap\n1\nn\ny\n")
        self.assertEqual(out, crlf(relative_note("Linux") + ACTION_MENU + CHANGE_DIR
                                   + not_stored("Permission denied")
                                   + ACTION_MENU + MAP_ANSWERED + COMPILE_MENU + PRESET_1
                                   + RUN_QUESTION + "\n" + QUIT_QUESTION))
        self.assertEqual(self.read("zelkcbsp.bat"),
                         b'"D:\\Q3 Dir\\tools\\q3map.exe" "D:\\Q3 Dir\\korvadune\\maps\\mymap.map"')
        self.assertTrue(os.path.islink(self.path("zelkdir.dat")))

    def test_settings_file_without_end_is_read_only_so_far(self):
        # Its zero bytes end the word before it begins: no directory.
        os.symlink("/dev/zero", self.path("zelkdir.dat"))
        out = self.run_tool(b"1\nmymap\n0\n")
        self.assertEqual(out, crlf(NO_DIRECTORY + ACTION_MENU + MAP_ANSWERED + COMPILE_MENU))

    def test_first_run_and_later_run_use_the_stored_directory(self):
        self.run_tool(b"C:\\Games\\Quake III Arena\n1\nmymap\n1\nn\ny\n")
        first = self.read("zelkcbsp.bat")
        os.remove(self.path("zelkcbsp.bat"))
        self.run_tool(b"1\nmymap\n1\nn\ny\n")
        self.assertEqual(self.read("zelkcbsp.bat"), first)
        self.assertEqual(first, b'"C:\\Games\\Quake III Arena\\tools\\q3map.exe" '
                                b'"C:\\Games\\Quake III Arena\\korvadune\\maps\\mymap.map"')


class TypedDirectory(ToolTestCase):
    """A directory typed without the map compiler in it is noted right after its dialogue."""

    def test_each_typed_directory_is_looked_up_and_only_a_missing_compiler_noted(self):
        self.hold_compiler("E:\\Q3")
        self.hold_compiler("D:\\100% Q3")
        # A folder in place of the compiler is no compiler.
        os.makedirs(self.path(self.compiler("F:\\folder")))
        # Nor is a path through a file, which the system calls no folder.
        self.write("N:", b"")
        # (typed, what follows the dialogue's prompt)
        dialogues = [
            # Stars are spaces; the trailing separators are dropped for the lookup, not the note.
            (b"D:\\Q3*Game\\", no_compiler_note("D:\\Q3 Game\\")),
            (b"E:\\Q3\\/", ""),
            # Looked up as typed: "%" is doubled only inside the scripts.
            (b"D:\\100% Q3", ""),
            (b"F:\\folder", no_compiler_note("F:\\folder")),
            (b"N:/Q3", no_compiler_note("N:/Q3")),
            # No full path: the game would find another folder. Told in place of the compiler.
            (b"..\\..", relative_note("..\\..")),
            (b"Q3*Game", relative_note("Q3 Game")),
            (b"C:Q3", relative_note("C:Q3")),
            # Nothing typed, nothing looked for; and quotes are nothing.
            (b"", NO_DIRECTORY),
            (b'""', NO_DIRECTORY),
            # Pasted in quotes: they go before anything else.
            (b'"E:\\"Q3', ""),
            (b"G:\\none\\/", no_compiler_note("G:\\none\\/")),
        ]
        typed = dialogues[0][0] + b"\n"
        expected = FIRST_RUN + dialogues[0][1]
        for line, after in dialogues[1:]:
            typed += b"2\n" + line + b"\n"
            expected += ACTION_MENU + CHANGE_DIR + after
        out = self.run_tool(typed + b"1\nmymap\n0\n")
        self.assertEqual(out, crlf(expected + ACTION_MENU + MAP_ANSWERED + COMPILE_MENU))
        self.assertEqual(self.read("zelkdir.dat"), b"G:\\none\\/")

        # Read back on a later run, it is looked for once, before the first menu.
        out = self.run_tool(b"0\n1\nmymap\n0\n")
        self.assertEqual(out, crlf(no_compiler_note("G:\\none\\/") + ACTION_MENU + ACTION_NOT_VALID
                                   + ACTION_MENU + MAP_ANSWERED + COMPILE_MENU))

    def test_the_note_follows_the_line_that_the_directory_was_not_stored(self):
        os.symlink("/proc/sys/kernel/ostype", self.path("zelkdir.dat"))
        out = self.run_tool(b"2\nD:\\Q3 Dir\n1\nmymap\n0\n")
        self.assertEqual(out, crlf(relative_note("Linux") + ACTION_MENU + CHANGE_DIR
                                   + not_stored("Permission denied")
                                   + no_compiler_note("D:\\Q3 Dir") + ACTION_MENU
                                   + MAP_ANSWERED + COMPILE_MENU))

    def test_a_pasted_path_loses_its_quotes_and_outer_blanks_before_it_is_used(self):
        out = self.run_tool(b' \t"C:\\Games\\Quake III Arena"  \t\n1\nmymap\n1\nn\ny\n')
        self.assertEqual(out, crlf(FIRST_RUN + ACTION_MENU + MAP_ANSWERED + COMPILE_MENU + PRESET_1
                                   + RUN_QUESTION + "\n" + QUIT_QUESTION))
        self.assertEqual(self.read("zelkdir.dat"), b"C:\\Games\\Quake*III*Arena")
        self.assertEqual(self.read("zelkcbsp.bat"),
                         b'"C:\\Games\\Quake III Arena\\tools\\q3map.exe" '
                         b'"C:\\Games\\Quake III Arena\\korvadune\\maps\\mymap.map"')

    def test_a_link_loop_in_place_of_the_compiler_claims_nothing(self):
        # The system cannot tell whether the compiler is there.
        loop = self.path(self.compiler("D:\\Loop"))
        os.symlink(os.path.basename(loop), loop)
        out = self.run_tool(b"D:\\Loop\n1\nmymap\n0\n")
        self.assertEqual(out, crlf(FIRST_RUN + ACTION_MENU + MAP_ANSWERED + COMPILE_MENU))


class LaterRun(ToolTestCase):
    """A later run checks the directory it read back once, before its first menu."""

    def test_an_empty_or_stale_stored_directory_is_told_once(self):
        os.makedirs(self.path(self.compiler("F:\\folder")))
        cases = [
            # settings file, what comes before the first menu
            (b"C:\\Games\\Quake*III*Arena", ""),
            # Left empty by an empty line, or by Ctrl+C at the first run's prompt.
            (b"", NO_DIRECTORY),
            (b" \r\n\t", NO_DIRECTORY),
            (b"D:\\Moved*Game\\", no_compiler_note("D:\\Moved Game\\")),
            (b"F:\\folder", no_compiler_note("F:\\folder")),
            (b"..\\..", relative_note("..\\..")),
        ]
        for stored, note in cases:
            with self.subTest(stored=stored):
                self.later_run(stored)
                # The second pass, after a wrong number, checks nothing.
                out = self.run_tool(b"7\n1\nmymap\n0\n")
                self.assertEqual(out, crlf(note + ACTION_MENU + ACTION_NOT_VALID + ACTION_MENU
                                           + MAP_ANSWERED + COMPILE_MENU))


class ActionMenu(ToolTestCase):

    def test_other_numbers_are_rejected(self):
        for typed in (b"0", b"3", b"-1", b"abc", b"0x"):
            with self.subTest(typed=typed):
                self.later_run()
                out = self.run_tool(typed + b"\n1\nmymap\n0\n")
                self.assertEqual(out, crlf(ACTION_MENU + ACTION_NOT_VALID + ACTION_MENU
                                           + MAP_ANSWERED + COMPILE_MENU))

    def test_change_of_directory_is_used_by_the_compile(self):
        self.later_run()
        self.hold_compiler("D:\\New Dir x")
        out = self.run_tool(b"2 more text\nD:\\New*Dir x\n1\nmymap\n1\nn\ny\n")
        self.assertEqual(out, crlf(ACTION_MENU + CHANGE_DIR + ACTION_MENU + MAP_ANSWERED
                                   + COMPILE_MENU + PRESET_1 + RUN_QUESTION + "\n"
                                   + QUIT_QUESTION))
        self.assertEqual(self.read("zelkdir.dat"), b"D:\\New*Dir*x")
        self.assertTrue(self.read("zelkcbsp.bat").startswith(b'"D:\\New Dir x\\tools\\'))

    def test_tab_in_the_directory_gives_two_words(self):
        # The first pass takes the part before the tab, the second the part behind it.
        self.run_tool(b"C:\\one\ttwo\n3\n1\nmymap\n1\nn\ny\n")
        self.assertEqual(self.read("zelkdir.dat"), b"C:\\one\ttwo")
        self.assertTrue(self.read("zelkcbsp.bat").startswith(b'"two\\tools\\'))
        self.run_tool(b"1\nmymap\n1\nn\ny\n")
        self.assertTrue(self.read("zelkcbsp.bat").startswith(b'"C:\\one\\tools\\'))

    def test_two_word_settings_file(self):
        self.later_run(b"C:\\first\r\nC:\\sec*ond\r\n")
        self.run_tool(b"9\n9\n1\nmymap\n1\nn\ny\n")
        self.assertTrue(self.read("zelkcbsp.bat").startswith(b'"C:\\sec ond\\tools\\'))


class CompileMenu(ToolTestCase):

    def test_invalid_number_asks_again_in_the_first_cycle_and_ends_a_later_one(self):
        for bad in (b"6", b"42", b"-1"):
            with self.subTest(bad=bad):
                self.later_run()
                out = self.run_tool(b"1\nmymap\n" + bad + b"\nother\n" + bad + b"\nnever\n")
                self.assertEqual(out, crlf(ACTION_MENU + (MAP_ANSWERED + COMPILE_MENU) * 2))

    def test_invalid_number_after_n_at_the_quit_question_ends(self):
        self.later_run()
        out = self.run_tool(b"1\nmymap\n1\nn\nn\nmymap\n6\nnever\n")
        cycle = MAP_ANSWERED + COMPILE_MENU
        self.assertEqual(out, crlf(ACTION_MENU + cycle + PRESET_1 + RUN_QUESTION + "\n"
                                   + QUIT_QUESTION + cycle))

    def test_type_ahead_on_one_line(self):
        self.later_run()
        out = self.run_tool(b"1 mymap 1\nn\ny\n")
        self.assertEqual(out, crlf(ACTION_MENU + MAP_ANSWERED + COMPILE_MENU + PRESET_1
                                   + RUN_QUESTION + "\n" + QUIT_QUESTION))

    def test_non_number_quits(self):
        self.later_run()
        out = self.run_tool(b"1\nmymap\nquit\n")
        self.assertEqual(out, crlf(ACTION_MENU + MAP_ANSWERED + COMPILE_MENU))

    def test_too_long_map_name_is_refused(self):
        self.later_run()
        out = self.run_tool(b"1\n" + b"m" * 256 + b"\n" + b"k" * 255 + b"\n0\n")
        self.assertEqual(out, crlf(
            ACTION_MENU + MAP_ANSWERED
            + MAP_NAME_TOO_LONG
            + MAP_ANSWERED + COMPILE_MENU))


class Questions(ToolTestCase):
    AFTER_PRESET = ACTION_MENU + MAP_ANSWERED + COMPILE_MENU + PRESET_1 + RUN_QUESTION + "\n"

    def test_answers(self):
        # (typed after the preset, what follows the run question's line end, runmap.bat written)
        cases = [
            (b"y\ny\n", QUIT_QUESTION, True),
            (b"Y\nY\n", QUIT_QUESTION, True),
            (b"n\ny\n", QUIT_QUESTION, False),
            (b"N\nY\n", QUIT_QUESTION, False),
            (b"q\ny\n", RUN_NOT_VALID + QUIT_QUESTION, False),
            (b"1\ny\n", RUN_NOT_VALID + QUIT_QUESTION, False),
            (b"\xe9\ny\n", RUN_NOT_VALID + QUIT_QUESTION, False),
            # yes: y runs the map, then e and s are invalid quit answers
            (b"yes\ny\n", (QUIT_QUESTION + QUIT_NOT_VALID) * 2 + QUIT_QUESTION, True),
            # no: n skips the run, then o is an invalid quit answer
            (b"no\ny\n", QUIT_QUESTION + QUIT_NOT_VALID + QUIT_QUESTION, False),
            (b"n\n\n\n  x\nyes\n", QUIT_QUESTION + QUIT_NOT_VALID + QUIT_QUESTION, False),
        ]
        for typed, expected, launched in cases:
            with self.subTest(typed=typed):
                self.later_run()
                if os.path.exists(self.path("runmap.bat")):
                    os.remove(self.path("runmap.bat"))
                out = self.run_tool(b"1\nmymap\n1\n" + typed)
                self.assertEqual(out, crlf(self.AFTER_PRESET + expected))
                self.assertEqual(os.path.exists(self.path("runmap.bat")), launched)

    def test_no_at_the_quit_question_starts_a_cycle_with_the_rest_as_map_name(self):
        self.later_run()
        out = self.run_tool(b"1\nmymap\n1\nn\nno\n1\nn\ny\n")
        selected, done = bsp_done("o")
        self.assertEqual(out, crlf(self.AFTER_PRESET + QUIT_QUESTION + MAP_ANSWERED
                                   + COMPILE_MENU + selected + done + RUN_QUESTION + "\n"
                                   + QUIT_QUESTION))
        self.assertTrue(self.read("zelkcbsp.bat").endswith(b'\\maps\\o.map"'))

    def test_n_asks_everything_again_for_a_new_map(self):
        self.later_run()
        out = self.run_tool(b"1\nmymap\n1\nn\nN\nother\n1\nn\ny\n")
        selected, done = bsp_done("other")
        self.assertEqual(out, crlf(self.AFTER_PRESET + QUIT_QUESTION + MAP_ANSWERED
                                   + COMPILE_MENU + selected + done + RUN_QUESTION + "\n"
                                   + QUIT_QUESTION))


class EndOfInput(ToolTestCase):

    def test_every_prompt_ends_the_program_after_one_line_end(self):
        self.hold_compiler("C:\\partial")
        self.hold_compiler("C:\\x")
        cycle = ACTION_MENU + MAP_ANSWERED + COMPILE_MENU
        # (settings file or None for a first run, typed, what is printed before the line end)
        cases = [
            (None, b"", FIRST_RUN),
            (None, b"C:\\partial", FIRST_RUN),
            (b"C:\\x", b"", ACTION_MENU),
            (b"C:\\x", b"abc", ACTION_MENU + ACTION_NOT_VALID),
            (b"C:\\x", b"2", ACTION_MENU),  # no prompt that cannot be answered
            (b"C:\\x", b"2\n", ACTION_MENU + CHANGE_DIR),
            (b"C:\\x", b"1\n", ACTION_MENU + MAP_PROMPT),
            (b"C:\\x", b"1\nmymap", ACTION_MENU + MAP_ANSWERED),
            (b"C:\\x", b"1\nmymap\n", cycle),
            (b"C:\\x", b"1\nmymap\n1\n", cycle + PRESET_1 + RUN_QUESTION),
            (b"C:\\x", b"1\nmymap\n1\nn\n", cycle + PRESET_1 + RUN_QUESTION + "\n"
             + QUIT_QUESTION),
            (b"C:\\x", b"1\nmymap\n1\nn\nx", cycle + PRESET_1 + RUN_QUESTION + "\n"
             + QUIT_QUESTION + QUIT_NOT_VALID + QUIT_QUESTION),
        ]
        for stored, typed, expected in cases:
            with self.subTest(typed=typed, first_run=stored is None):
                if os.path.exists(self.path("zelkdir.dat")):
                    os.remove(self.path("zelkdir.dat"))
                if stored is not None:
                    self.later_run(stored)
                self.assertEqual(self.run_tool(typed), crlf(expected + "\n"))

    def test_first_run_stores_a_line_cut_short_but_nothing_without_one(self):
        self.run_tool(b"C:\\partial")
        self.assertEqual(self.read("zelkdir.dat"), b"C:\\partial")
        os.remove(self.path("zelkdir.dat"))
        self.run_tool(b"")
        self.assertEqual(self.read("zelkdir.dat"), b"")

    def test_change_without_an_answer_keeps_the_stored_directory(self):
        self.later_run(b"C:\\kept")
        self.run_tool(b"2\n")
        self.assertEqual(self.read("zelkdir.dat"), b"C:\\kept")


if __name__ == "__main__":
    unittest.main()
