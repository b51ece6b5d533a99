"""Under Wine: --pack MAP makes the same pack as the build machine's executable does of the same
game, with the same report."""
import pathlib
import shutil
import subprocess
import tempfile
import unittest

import pack_game as game
from dialogue import crlf
from wine_session import SESSION_TIMEOUT, required_env, run_tool, unix_path

# Spaces, and an & and % signs that a command interpreter would cut at or expand.
GAME_NAME = "Pack Q3 & 100%"
GAME = "C:\\Games\\" + GAME_NAME
MAPS = GAME + r"\korvadune\maps"
ELSEWHERE = r"C:\Elsewhere"


class PackTest(unittest.TestCase):
    def setUp(self):
        self.addCleanup(shutil.rmtree, unix_path(GAME), ignore_errors=True)
        self.addCleanup(shutil.rmtree, unix_path(ELSEWHERE), ignore_errors=True)
        game.make_game(unix_path(GAME))
        self.pack = unix_path(MAPS + r"\box.pk3")
        self.pack.write_bytes(b"an earlier pack")

    def run_pack(self):
        return run_tool(b"", args=["--pack", MAPS + r"\box.map"], cwd=ELSEWHERE)

    def host_pack(self):
        """The build machine's executable on the same game: its output, status and pack."""
        with tempfile.TemporaryDirectory() as folder:
            where = pathlib.Path(folder) / GAME_NAME
            game.make_game(where)
            run = subprocess.run([required_env("VMC_HOST_EXE"), "--pack",
                                  where / "korvadune" / "maps" / "box.map"],
                                 cwd=folder, capture_output=True, timeout=SESSION_TIMEOUT)
            return run.stdout, run.stderr, run.returncode, game.read_pack(
                where / "korvadune" / "maps" / "box.pk3")

    def test_the_exe_packs_the_map_as_the_build_machine_does(self):
        session = self.run_pack()

        self.assertEqual((session.returncode, session.stderr), (1, b""))
        self.assertEqual(session.stdout, crlf(game.report()))
        # Renamed over the earlier pack.
        packed = game.read_pack(self.pack)
        self.assertEqual([entry[0] for entry in packed], game.ENTRIES)
        self.assertEqual([entry[1] for entry in packed], game.expected_contents())
        self.assertEqual(self.host_pack(), (session.stdout, b"", 1, packed))
        # Nothing but the pack is left beside the map.
        self.assertEqual(sorted(p.name for p in unix_path(MAPS).iterdir()),
                         ["box.aas", "box.bsp", "box.map", "box.pk3", "other.bsp"])

    def test_a_pack_that_cannot_be_written_leaves_the_earlier_one_as_it_was(self):
        # Where the new pack is written before it replaces the earlier one.
        unix_path(MAPS + r"\box.pk3.vmc-new").mkdir()
        session = self.run_pack()
        self.assertEqual((session.returncode, session.stdout), (1, b""))
        self.assertRegex(session.stderr, rb"^vantorm-map-compiler: box\.pk3 could not be written: "
                         rb"[^\r\n]+[^.]\.\r\n$")
        self.assertEqual(self.pack.read_bytes(), b"an earlier pack")


if __name__ == "__main__":
    unittest.main()
