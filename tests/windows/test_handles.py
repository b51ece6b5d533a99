"""What the .exe lets go of under Wine once it has looked: the map compiler's file after its read,
and the folders it compares at a launch. While the tool waits at its next prompt, another program
opens the file with no sharing at all, or removes a folder and makes it again."""
import shutil
import unittest

import dialogue
from wine_session import GAME_DIR, Background, probe, unix_path


class HandlesTest(unittest.TestCase):
    def test_map_compilers_file_is_closed_after_its_read(self):
        tool = Background(self, b"C:\\Games\\Quake*III*Arena")
        tool.type(b"1\nmymap\n1\n")
        tool.wait_for(dialogue.finished(1, "mymap") + dialogue.RUN_QUESTION)
        # Share mode 0 fails on any handle still open, whatever that handle shares.
        self.assertEqual(probe("open", GAME_DIR + r"\tools\q3map.exe"), b"done\r\n")
        self.assertEqual(tool.finish(b"n\ny\n").returncode, 0)

    def test_folders_compared_at_a_launch_are_closed(self):
        # Stored as the directory, an empty folder is compared with the one two up from the maps
        # folder; it holds no game, so nothing starts.
        empty = r"C:\Games\Empty"
        unix_path(empty).mkdir()
        self.addCleanup(shutil.rmtree, unix_path(empty), ignore_errors=True)
        tool = Background(self, empty.encode())
        tool.type(b"1\nmymap\n1\ny\n")
        tool.wait_for(dialogue.QUIT_QUESTION)
        # A folder removed while a handle to it is open stays until that handle is closed.
        self.assertEqual(probe("remake", empty), b"done\r\n")
        # The compile found no compiler there.
        self.assertEqual(tool.finish(b"y\n").returncode, 1)


if __name__ == "__main__":
    unittest.main()
