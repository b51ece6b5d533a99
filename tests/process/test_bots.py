"""The bots' file: a final compile runs the bot area compiler of the game's tools folder after
light and checks that it wrote the .aas; any other compile tells an .aas older than the .bsp."""

import os
import shutil

import dialogue_texts as texts
from dialogue_texts import crlf
from test_scripts import RECORDER, ScriptsFixture

# Long before any compile of a test, so that "older" never hangs on the clock's tick.
LONG_AGO = 1_000_000_000


class BotsTest(ScriptsFixture):
    def setUp(self):
        super().setUp()
        self.maps = os.fsencode(self.game) + b"\\korvadune\\maps\\"
        # The files the stages write, where the scripts name them: names beside the game folder.
        self.bsp = self.root / os.fsdecode(self.maps + b"mymap.bsp")
        self.aas = self.root / os.fsdecode(self.maps + b"mymap.aas")

    def take_bot_compilers(self):
        for name in ("bspc.exe", "mbspc.exe"):
            (self.game / "tools" / name).unlink(missing_ok=True)
            (self.root / (self.game.name + "\\tools\\" + name)).unlink(missing_ok=True)

    def give_bot_compiler(self, name="bspc.exe"):
        shutil.copy(RECORDER, self.game / "tools" / name)
        (self.root / (self.game.name + "\\tools\\" + name)).write_bytes(b"")

    def old_aas(self):
        self.aas.write_bytes(b"old")
        os.utime(self.aas, (LONG_AGO, LONG_AGO))

    def compile(self, preset, writes, status=0):
        """Compiles mymap with `preset`, the stand-in writing what the scripts in `writes` make;
        what the tool printed after the last script's output, up to the run question."""
        out = self.run_tool(b"1\nmymap\n%d\nn\ny\n" % preset, status=status, writes=writes)
        out = out[:out.index(crlf(texts.RUN_QUESTION))]
        return out[out.rindex(b"[recorder: ") :].split(b"]\r\n", 1)[1]

    def test_a_final_compile_runs_the_bot_area_compiler_last_and_tells_what_it_made(self):
        for preset, name in ((4, "bspc.exe"), (5, "mbspc.exe")):
            with self.subTest(preset=preset):
                self.log.unlink(missing_ok=True)
                self.take_bot_compilers()
                self.give_bot_compiler(name)
                self.old_aas()

                out = self.compile(preset, ["zelkcbsp.bat", "zelkcaas.bat"])

                self.assertEqual(out, crlf(texts.finished(preset, "mymap"))[:-2]
                                 + crlf(texts.made_aas("mymap.aas") + "\n"))
                self.assertEqual([c["argv"][2] for c in self.calls("cmd")][-1], b"zelkcaas.bat")
                bots = self.calls("recorder")[-1]["argv"]
                self.assertEqual(bots, [os.fsencode(self.game / "tools" / name), b"-bsp2aas",
                                        self.maps + b"mymap.bsp", b"-forcesidesvisible",
                                        b"-optimize"])
                self.assertEqual(self.aas.read_bytes(), b"made by zelkcaas.bat\n")

    def test_a_bot_stage_that_leaves_the_old_aas_stops_the_compile(self):
        self.give_bot_compiler()
        self.old_aas()
        out = self.compile(4, ["zelkcbsp.bat"], status=1)
        self.assertEqual(out, b"\r\nCompiling mymap stopped: zelkcaas.bat ended without writing "
                              b"mymap.aas.\r\n\r\n")

    def test_an_aas_older_than_the_bsp_is_told_after_a_compile_without_a_bot_stage(self):
        tools = os.fsdecode(os.fsencode(self.game)) + "\\tools"
        cases = [
            # preset, a bot area compiler in tools, the note
            (3, True, texts.stale_aas("mymap.aas", "mymap.bsp", "mymap")),
            (1, False, texts.stale_aas("mymap.aas", "mymap.bsp", "mymap", tools)),
            (4, False, texts.stale_aas("mymap.aas", "mymap.bsp", "mymap", tools)),
        ]
        for preset, bots, note in cases:
            with self.subTest(preset=preset, bots=bots):
                self.take_bot_compilers()
                if bots:
                    self.give_bot_compiler()
                self.old_aas()
                out = self.compile(preset, ["zelkcbsp.bat"])
                self.assertEqual(out, crlf(texts.finished(preset, "mymap"))[:-2] + crlf(note + "\n"))
                self.assertFalse((self.work / "zelkcaas.bat").exists())
        # No .aas, no note.
        self.aas.unlink()
        self.assertEqual(self.compile(3, ["zelkcbsp.bat"]),
                         crlf(texts.finished(3, "mymap")))
