"""The bot area compiler under Wine's cmd.exe: after a final compile, tools\\bspc.exe (here a
recorder that writes the .aas) gets the .bsp's path and its switches, each an argument of its own,
in a game folder whose name cmd.exe would cut at the & and expand at the % signs."""
import shutil
import unittest

import dialogue
from wine_session import Q3MAP2_GAME_DIR, required_env, run_tool, unix_path

MAPS = r"\korvadune\maps"
STORED = Q3MAP2_GAME_DIR.replace(" ", "*").encode()
BSPC = unix_path(Q3MAP2_GAME_DIR + r"\tools\bspc.exe")
IN_SCRIPT = rb"C:\Games\Q3map2 & %%OS%% 100%%"


class BotStageTest(unittest.TestCase):
    def setUp(self):
        shutil.copyfile(required_env("VMC_RECORDER"), BSPC)
        self.addCleanup(BSPC.unlink)

    def test_a_final_compile_hands_bspc_the_bsp_and_its_switches_as_four_arguments(self):
        # The map compiler here writes no .bsp; one from before the compile stands in for it.
        session = run_tool(b"1\nmymap\n4\nn\ny\n", STORED, cwd=Q3MAP2_GAME_DIR + MAPS,
                           extra_files={"mymap.bsp": b"IBSP"})

        self.assertEqual(session.returncode, 0, session.stdout)
        self.assertEqual(session.files["zelkcaas.bat"],
                         b' "' + IN_SCRIPT + rb'\tools\bspc.exe" "-bsp2aas" "' + IN_SCRIPT
                         + rb'\korvadune\maps\mymap.bsp" "-forcesidesvisible" "-optimize"')
        bots = session.calls[-1]
        self.assertEqual(bots.program, "bspc.exe")
        self.assertEqual(bots.args, ["-bsp2aas", Q3MAP2_GAME_DIR + MAPS + r"\mymap.bsp",
                                     "-forcesidesvisible", "-optimize"])
        self.assertIn(dialogue.crlf("Made mymap.aas, the file that bots find their way by.\n\n"),
                      session.stdout)


if __name__ == "__main__":
    unittest.main()
