"""The game is given the map that was compiled by a name it can load, or the tool says why not:
slashes for a map in a subfolder, a note on names the game cannot load, a note on a run after a
compile that did not complete, and q3map2.exe copied in by its own name."""

import os

import dialogue_texts as texts
from dialogue_texts import crlf
from test_scripts import ScriptsFixture, marker

RUN_ANSWERED = crlf(texts.RUN_QUESTION + "\n")


class GameLoadsTest(ScriptsFixture):
    def test_a_map_in_a_subfolder_is_compiled_by_its_path_and_started_with_slashes(self):
        out = self.run_tool(b"1\nwip\\box\n1\ny\ny\n")

        self.assertIn(crlf(texts.finished(1, "wip\\box")), out)
        compiler, game = self.calls("recorder")
        self.assertEqual(compiler["argv"][-1],
                         os.fsencode(self.game) + b"\\korvadune\\maps\\wip\\box.map")
        self.assertEqual(game["argv"][-2:], [b"+devmap", b"wip/box"])
        self.assertTrue(self.bat("runmap.bat").endswith(b'+devmap "wip/box"'))

    def test_a_name_the_game_cannot_load_is_compiled_and_told(self):
        cases = [
            # typed, as the note names its file, renamed
            (b"caf\x82", "caf\x82.map", "caf_.map"),
            (b"caf\xc3\xa9", "caf\xc3\xa9.map", "caf__.map"),
            (b"a;b", "a;b.map", "a_b.map"),
        ]
        for typed, named, renamed in cases:
            with self.subTest(typed=typed):
                self.log.unlink(missing_ok=True)

                out = self.run_tool(b"1\n" + typed + b"\n4\nn\ny\n")

                finished = texts.finished(4, typed.decode("latin-1"))
                self.assertIn(crlf(finished[:-1] + texts.unloadable_name(named, renamed) + "\n")
                              + RUN_ANSWERED, out)
                self.assertEqual(len(self.calls("recorder")), 3)

    def test_a_yes_after_a_compile_that_did_not_complete_says_what_the_game_finds(self):
        earlier = self.map_looked_up(self.game, "mymap.bsp")
        for there, note in ((False, texts.no_bsp("mymap.bsp")),
                            (True, texts.earlier_bsp("mymap", "mymap.bsp"))):
            with self.subTest(there=there):
                self.put("file" if there else "nothing", earlier)

                out = self.run_tool(b"1\nmymap\n3\ny\ny\n", status=1, ending="zelkcvis.bat exit 1")

                self.assertIn(RUN_ANSWERED + crlf(note) + marker(b"runmap.bat"), out)
        # After a compile that completed, nothing more.
        out = self.run_tool(b"1\nmymap\n3\ny\ny\n")
        self.assertIn(RUN_ANSWERED + marker(b"runmap.bat"), out)

    def test_q3map2_by_its_own_name_is_told_to_be_copied_as_q3map(self):
        game = os.fsdecode(self.game)
        # Neither the name the tool looks up nor the program the stand-in would run.
        self.programs(self.game)[0].unlink()
        (self.game / "tools" / "q3map.exe").unlink()
        (self.root / (self.game.name + "\\tools\\q3map2.exe")).write_bytes(b"")
        (self.work / "zelkdir.dat").unlink()

        out = self.run_tool(os.fsencode(game) + b"\n1\nmymap\n1\nn\ny\n", status=1)

        self.assertTrue(out.startswith(crlf(texts.FIRST_RUN
                                            + texts.q3map2_only_note(game + "\\tools")
                                            + texts.ACTION_MENU)), out)
        self.assertIn(b"stopped: zelkcbsp.bat ended with exit code 1.\r\n"
                      + crlf(texts.q3map2_beside(game + "\\tools\\q3map.exe")), out)
