"""A map that leaks, under Wine's cmd.exe: the recorder's BSP stage removes <map>.lin beside the
map and writes it again when the map's name starts with "leak", and ends with 0. Presets with vis
stop there and name the leak file; the BSP preset completes and notes it."""
import pathlib
import tempfile
import unittest

import dialogue
from wine_session import GAME_DIR, OEM_GAME_DIR, OEM_GAME_DIR_BYTES, run_tool, unix_path

STORED_GAME_DIR = b"C:\\Games\\Quake*III*Arena"
MAPS = r"\korvadune\maps"
TRACES = dialogue.crlf(", beside the map, traces the leak; load it in the map editor as a "
                       "pointfile.\n\n")


def stopped_by_leak(map_name, leak_file):
    return dialogue.crlf(f"\nCompiling {map_name} stopped: the map leaks.\n{leak_file}") + TRACES


def leak_files(game_dir):
    return sorted(p.name for p in unix_path(game_dir + MAPS).glob("*.lin"))


class LeakTest(unittest.TestCase):
    def test_leak_file_left_by_the_bsp_stage_stops_vis_or_is_noted_after_a_bsp(self):
        cases = [
            # preset, map name, a stale leak file of an earlier compile, the q3map.exe calls,
            # what ends the compile, exit status
            (4, "leak", None, 1, stopped_by_leak("leak", "leak.lin"), 1),
            (1, "leak.map", None, 1,
             dialogue.finished(1, "leak.map") + b"The map leaks: leak.lin" + TRACES, 0),
            # The BSP stage removes the stale file before the tool looks for one.
            (4, "mymap", "mymap.lin", 3, dialogue.finished(4, "mymap"), 0),
        ]
        with tempfile.TemporaryDirectory() as folder:
            old_leak = pathlib.Path(folder) / "old.lin"
            old_leak.write_bytes(b"0 0 0\n1 1 1\n")
            for preset, map_name, stale, calls, ending, status in cases:
                with self.subTest(preset=preset, map_name=map_name, stale=stale):
                    session = run_tool(f"1\n{map_name}\n{preset}\nn\ny\n".encode(),
                                       STORED_GAME_DIR,
                                       {stale: old_leak} if stale is not None else None)
                    self.assertEqual(len(session.q3map_args()), calls)
                    # Right after the last stage's output.
                    last = b"[recorder] q3map.exe ran with %d arguments\r\n" % len(
                        session.q3map_args()[-1])
                    self.assertTrue(session.stdout.endswith(
                        last + ending + dialogue.RUN_QUESTION + dialogue.END_LINE
                        + dialogue.QUIT_QUESTION), session.stdout)
                    self.assertEqual(session.returncode, status)
                    leaks = map_name.startswith("leak")
                    self.assertEqual(leak_files(GAME_DIR), ["leak.lin"] if leaks else [])

    def test_folder_named_like_the_leak_file_is_no_leak(self):
        # The BSP stage cannot delete a folder, so it is still there when the tool looks.
        session = run_tool(b"1\nmymap\n4\nn\ny\n", STORED_GAME_DIR, folders=["mymap.lin"])
        self.assertEqual(len(session.q3map_args()), 3)
        self.assertTrue(unix_path(GAME_DIR + MAPS + r"\mymap.lin").is_dir())
        self.assertTrue(session.stdout.endswith(
            b"[recorder] q3map.exe ran with 2 arguments\r\n" + dialogue.finished(4, "mymap")
            + dialogue.RUN_QUESTION + dialogue.END_LINE + dialogue.QUIT_QUESTION), session.stdout)
        self.assertEqual(session.returncode, 0)

    def test_leak_in_a_game_directory_typed_in_the_consoles_code_page(self):
        # A first run: the directory is typed, in the OEM code page as the console gives it.
        session = run_tool(OEM_GAME_DIR_BYTES + b"\n1\nleak\n4\nn\ny\n")
        self.assertEqual(session.files["zelkdir.dat"], OEM_GAME_DIR_BYTES)
        # cmd.exe found q3map.exe in the folder of that name and handed it the map's path
        # (recorded in the ANSI code page, which has the letter too).
        self.assertEqual(session.q3map_args(), [[OEM_GAME_DIR + MAPS + r"\leak.map"]])
        self.assertEqual(leak_files(OEM_GAME_DIR), ["leak.lin"])
        self.assertTrue(session.stdout.endswith(
            stopped_by_leak("leak", "leak.lin") + dialogue.RUN_QUESTION + dialogue.END_LINE
            + dialogue.QUIT_QUESTION), session.stdout)
        self.assertEqual(session.returncode, 1)


if __name__ == "__main__":
    unittest.main()
