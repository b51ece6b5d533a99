"""What goes wrong under Wine's cmd.exe. A map compiler that fails or crashes, or a script that
cannot be written, stops the preset: the tool says so in place of the completion message and the
process ends with status 1. A settings file that cannot be opened ends the run at once; a
COMSPEC that names no program leaves cmd.exe to run the scripts, one that is a bare cmd.exe does
not start one beside the tool, and one in a folder with a space still runs them."""
import os
import pathlib
import re
import shutil
import unittest

import dialogue
import dialogue_texts as texts
from wine_session import FOLDERS_GAME_DIR, GAME_DIR, MAP_TEXT, required_env, run_tool, unix_path

STORED_GAME_DIR = b"C:\\Games\\Quake*III*Arena"
MAP_PATH = GAME_DIR + r"\korvadune\maps\mymap.map"


def stopped(message):
    return dialogue.crlf("\nCompiling mymap stopped: " + message + ".\n\n")


class FailureTest(unittest.TestCase):
    def test_failing_vis_stage_stops_the_preset(self):
        # preset, the compiler's exit code (None: its usual 2), how the tool shows it
        cases = [
            (3, None, "2"),
            (4, None, "2"),
            # A crash: Windows shows the status in hex.
            (4, "0xC0000005", "0xC0000005"),
            # -1, which system() also gives for an interpreter it could not start; errno cannot
            # tell them apart (set on a later run by the settings probe's failed create, and by
            # Wine's system() itself after every run).
            (4, "0xFFFFFFFF", "0xFFFFFFFF"),
        ]
        for preset, code, shown in cases:
            with self.subTest(preset=preset, code=code):
                env = {"VMC_RECORDER_FAIL_ON": "-vis"}
                if code is not None:
                    env["VMC_RECORDER_EXIT_CODE"] = code
                # The map is there and the directory is the game's: the tool has nothing to
                # add to the compiler's own words.
                session = run_tool(f"1\nmymap\n{preset}\nn\ny\n".encode(), STORED_GAME_DIR,
                                   {"mymap.map": MAP_TEXT}, env=env)
                # The light stage never starts.
                self.assertEqual(session.q3map_args(), [[MAP_PATH], ["-vis", MAP_PATH]])
                self.assertTrue(session.stdout.endswith(
                    b"[recorder] q3map.exe ran with 2 arguments\r\n"
                    + stopped("zelkcvis.bat ended with exit code " + shown)
                    + dialogue.RUN_QUESTION + dialogue.END_LINE + dialogue.QUIT_QUESTION),
                    session.stdout)
                self.assertNotIn(b"Finished", session.stdout)
                self.assertEqual(session.returncode, 1)
                if preset == 4:
                    self.assertIn("zelkclight.bat", session.files)

    def test_script_that_cannot_be_written_stops_the_preset_before_any_runs(self):
        # A folder in its place: the other scripts are written, but none may run, or an old
        # zelkcvis.bat would compile what an earlier run asked for.
        session = run_tool(b"1\nmymap\n4\nn\ny\n", STORED_GAME_DIR, folders=["zelkcvis.bat"])
        self.assertEqual(session.calls, [])
        # No interpreter echoed anything between the selection and the stop. The reason is the C
        # runtime's: its fopen of a folder fails with EACCES.
        self.assertEqual(session.stdout, dialogue.up_to_compile_menu() + dialogue.SELECTED[4]
                         + stopped("zelkcvis.bat could not be written: Permission denied")
                         + dialogue.RUN_QUESTION + dialogue.END_LINE + dialogue.QUIT_QUESTION)
        self.assertEqual(session.stderr, b"")
        self.assertEqual(session.returncode, 1)

    def test_settings_file_that_cannot_be_opened_ends_the_run_on_standard_error(self):
        # Without a console of its own the tool must not wait for Enter: the input stays open
        # and empty, so a wait would last until the session's hang guard.
        reader, writer = os.pipe()
        with os.fdopen(reader, "rb") as stdin:
            try:
                session = run_tool(stdin, folders=["zelkdir.dat"])
            finally:
                os.close(writer)
        self.assertEqual(session.stdout, b"")
        # msvcrt's _open of a folder fails with EACCES.
        self.assertEqual(session.stderr,
                         b"vantorm-map-compiler: cannot open zelkdir.dat: Permission denied\r\n")
        self.assertEqual(session.returncode, 1)
        self.assertEqual(session.files, {})

    def test_missing_map_compiler_and_game_are_named_after_the_interpreters_failure(self):
        # The interpreter's own 9009 does not tell the author that the directory is wrong.
        nowhere = r"C:\Games\Nowhere"
        # typed lines, zelkdir.dat before the run, the directory, how the run starts
        cases = [
            (b"C:\\Games\\Nowhere\n", None, nowhere,
             dialogue.FIRST_RUN + dialogue.crlf(texts.no_compiler_note(nowhere))),
            # A later run notes the stored directory before its first menu; folders are no
            # programs either.
            (b"", b"C:\\Games\\Folder*Programs", FOLDERS_GAME_DIR,
             dialogue.crlf(texts.no_compiler_note(FOLDERS_GAME_DIR))),
            # No directory: the paths are rooted at the working folder's drive, where the
            # programs are not either, and the advice names no directory.
            (b"", b"", "", dialogue.NO_DIRECTORY),
        ]
        for typed, settings, game_dir, start in cases:
            with self.subTest(game_dir=game_dir):
                session = run_tool(typed + b"1\nmymap\n4\ny\ny\n", settings)
                self.assertEqual(session.calls, [])
                self.assertTrue(session.stdout.startswith(start + dialogue.ACTION_MENU),
                                session.stdout)
                compiler = game_dir + r"\tools\q3map.exe"
                self.assertIn(dialogue.crlf(
                    "\nCompiling mymap stopped: zelkcbsp.bat ended with exit code 9009.\n"
                    + texts.no_compiler_at(compiler, game_dir) + "\n")
                    + dialogue.RUN_QUESTION + dialogue.END_LINE, session.stdout)
                # After what the interpreter showed of the launch.
                self.assertRegex(session.stdout, re.escape(b'+devmap "mymap"') + rb" *\r\n"
                                 + re.escape(dialogue.crlf(texts.no_game_at(
                                     game_dir + r"\quake3.exe", game_dir))
                                     + dialogue.QUIT_QUESTION) + rb"\Z")
                self.assertEqual(session.returncode, 1)

    def test_comspec_that_names_no_program_leaves_cmd_exe_to_run_the_scripts(self):
        session = run_tool(b"1\nmymap\n3\nn\ny\n", STORED_GAME_DIR,
                           comspec=r"C:\nowhere\cmd.exe")
        self.assertEqual(session.q3map_args(), [[MAP_PATH], ["-vis", MAP_PATH]])
        self.assertIn(dialogue.finished(3, "mymap"), session.stdout)
        self.assertEqual(session.returncode, 0)

        # A cmd.exe in the working directory comes before the one along PATH.
        session = run_tool(b"1\nmymap\n1\nn\ny\n", STORED_GAME_DIR,
                           {"cmd.exe": required_env("VMC_RECORDER")},
                           comspec=r"C:\nowhere\cmd.exe")
        self.assertEqual([(call.program, call.args) for call in session.calls],
                         [("cmd.exe", ["/c", "zelkcbsp.bat"])])

    def test_bare_comspec_is_not_looked_for_beside_the_tool(self):
        # system() looks for COMSPEC's bare name in the working folder, then along PATH; a
        # search for the program, as CreateProcess makes when given no program's name, would
        # look in the tool's own folder first and start the one there.
        beside = pathlib.Path(required_env("VMC_EXE")).parent / "cmd.exe"
        self.addCleanup(beside.unlink, missing_ok=True)
        shutil.copyfile(required_env("VMC_RECORDER"), beside)
        session = run_tool(b"1\nmymap\n3\nn\ny\n", STORED_GAME_DIR, comspec="cmd.exe")
        self.assertEqual([(call.program, call.args) for call in session.calls],
                         [("q3map.exe", [MAP_PATH]), ("q3map.exe", ["-vis", MAP_PATH])])
        self.assertIn(dialogue.finished(3, "mymap"), session.stdout)
        self.assertEqual(session.returncode, 0)

    def test_comspec_in_a_folder_with_a_space_gets_slash_c_and_the_script(self):
        # Unquoted, the interpreter would take the path's words after the first space for its
        # first arguments; and given that command line without the program's name, CreateProcess
        # would try the words up to each space as a program first, and start Some.exe.
        comspec = r"C:\Program Files\Some Tools\cmd.exe"
        decoy = r"C:\Program Files\Some.exe"
        unix_path(comspec).parent.mkdir(parents=True, exist_ok=True)
        for program in (comspec, decoy):
            shutil.copyfile(required_env("VMC_RECORDER"), unix_path(program))
        self.addCleanup(unix_path(decoy).unlink)
        session = run_tool(b"1\nmymap\n1\nn\ny\n", STORED_GAME_DIR, comspec=comspec)
        self.assertNotIn("Some.exe", [call.program for call in session.calls])
        self.assertEqual([(call.program, call.args) for call in session.calls],
                         [("cmd.exe", ["/c", "zelkcbsp.bat"])])

    def test_lone_carriage_return_reaches_the_tool_untranslated(self):
        # The C runtime's text mode would turn CR CR LF into CR LF, and the tool's own reading
        # would then lose the CR that was typed.
        session = run_tool(b"C:\\x\r\r\n1\nmymap\n0\n")
        self.assertEqual(session.files["zelkdir.dat"], b"C:\\x\r")
        self.assertEqual(session.returncode, 0)


if __name__ == "__main__":
    unittest.main()
