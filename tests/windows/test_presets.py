"""Each compile preset, run by Wine's cmd.exe: the scripts' bytes on disk, and which q3map.exe
calls arrive, in which order."""
import unittest

from wine_session import GAME_DIR, WORK_DIR, run_tool

STORED_GAME_DIR = b"C:\\Games\\Quake*III*Arena"
# Named with the extension that the map compiler needs to find the file.
MAP_PATH = GAME_DIR + r"\korvadune\maps\mymap.map"

STORED = {"zelkdir.dat": STORED_GAME_DIR}
COMPILER = f'"{GAME_DIR}\\tools\\q3map.exe"'.encode()
MAP = f'"{MAP_PATH}"'.encode()
# Each script is one line without a line end; all but the first start with a space.
BSP = {"zelkcbsp.bat": COMPILER + b" " + MAP}
FASTVIS = {"zelkcfastvis.bat": b" " + COMPILER + b' "-vis" "-fast" ' + MAP}
VIS = {"zelkcvis.bat": b" " + COMPILER + b' "-vis" ' + MAP}

# preset -> the argv of each q3map.exe call, in order, and the scripts that hold them.
PRESETS = {
    1: ([[MAP_PATH]], BSP),
    2: ([[MAP_PATH], ["-vis", "-fast", MAP_PATH]], BSP | FASTVIS),
    3: ([[MAP_PATH], ["-vis", MAP_PATH]], BSP | VIS),
    4: ([[MAP_PATH], ["-vis", MAP_PATH], ["-light", MAP_PATH]],
        BSP | VIS | {"zelkclight.bat": b" " + COMPILER + b' "-light" ' + MAP}),
    5: ([[MAP_PATH], ["-vis", MAP_PATH], ["-light", "-extra", MAP_PATH]],
        BSP | VIS | {"zelkclight.bat": b" " + COMPILER + b' "-light" "-extra" ' + MAP}),
}


class PresetTest(unittest.TestCase):
    def test_each_preset_writes_its_scripts_and_calls_q3map_once_per_script_in_order(self):
        for preset, (expected_args, scripts) in PRESETS.items():
            with self.subTest(preset=preset):
                session = run_tool(f"1\nmymap\n{preset}\nn\ny\n".encode(), STORED_GAME_DIR)
                # Byte for byte, and no runmap.bat after "n".
                self.assertEqual(session.files, STORED | scripts)
                self.assertEqual(session.q3map_args(), expected_args)
                for call, script in zip(session.calls, scripts):
                    self.assertEqual(call.program, "q3map.exe")
                    self.assertEqual(call.cwd, WORK_DIR)
                    # cmd.exe hands the script's one line over as the command line.
                    self.assertEqual(call.cmdline.strip(),
                                     session.files[script].decode("latin-1").strip())
                self.assertEqual(len(session.calls), len(expected_args), "n started the game")


if __name__ == "__main__":
    unittest.main()
