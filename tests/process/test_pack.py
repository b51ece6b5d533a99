"""--pack MAP: the map's pack written beside its .bsp with the loose files of the game that the map
uses, what players have left out, and what is missing named; an earlier pack replaced only by a
whole one."""

import os
import subprocess

import dialogue_texts as texts
import pack_game as game
from dialogue_texts import crlf
from test_scripts import EXE, ScriptsFixture

PROGRAM = b"vantorm-map-compiler: "


class PackTest(ScriptsFixture):
    def setUp(self):
        super().setUp()
        # A folder name the interpreter would cut at the & and expand at the % signs.
        self.game = self.make_game_dir("Pack Q3 & 100% x")
        game.make_game(self.game)
        # Where a failed stage looks for the map.
        self.hold_map(self.game, "box.map")
        self.maps = self.game / "korvadune" / "maps"
        self.pack = self.maps / "box.pk3"
        self.elsewhere = self.root / "elsewhere"
        self.elsewhere.mkdir()

    def run_pack(self, arguments=(), status=1, ending=None):
        done = subprocess.run([EXE, "--pack", *arguments, self.maps / "box.map"],
                              capture_output=True, cwd=self.elsewhere,
                              env=self.environment(ending=ending), timeout=60)
        self.assertEqual(done.returncode, status, done)
        return done.stdout, done.stderr

    def test_the_pack_holds_the_loose_files_the_map_uses_and_names_the_rest(self):
        self.pack.write_bytes(b"an earlier pack")
        out, err = self.run_pack()

        self.assertEqual(err, b"")
        self.assertEqual(out, crlf(game.report()))
        packed = game.read_pack(self.pack)
        self.assertEqual([entry[0] for entry in packed], game.ENTRIES)
        self.assertEqual([entry[1] for entry in packed], game.expected_contents())
        # Each file at its own time, in local time as the game's zip reader shows it.
        self.assertEqual({entry[3] for entry in packed}, {game.local_zip_time(game.FILE_TIME)})
        compression = {entry[0]: entry[2] for entry in packed}
        self.assertEqual(compression["textures/box/wall.tga"], 8)  # deflated
        self.assertEqual(compression["env/boxsky_rt.tga"], 0)  # stored: deflate adds bytes
        # Written beside the .bsp, and nothing else left there.
        self.assertEqual(sorted(p.name for p in self.maps.iterdir()),
                         ["box.aas", "box.bsp", "box.map", "box.pk3", "other.bsp"])

    def test_a_complete_pack_ends_0_and_an_old_or_absent_aas_has_a_note(self):
        loose = self.game / "korvadune"
        (loose / "textures/box/floor.jpg").write_bytes(b"floor")
        (loose / "sound/box").mkdir(parents=True)
        (loose / "sound/box/hum.wav").write_bytes(b"hum")
        entries = sorted(game.ENTRIES[4:] + ["textures/box/floor.jpg", "sound/box/hum.wav"])
        aas = self.maps / "box.aas"
        tools = os.fsdecode(self.game) + "\\tools"
        cases = [
            ("older", texts.stale_aas("box.aas", "box.bsp", "box", tools)),
            ("none", "Note: there is no box.aas, so bots cannot play box.\n"),
        ]
        for before, note in cases:
            with self.subTest(aas=before):
                if before == "older":
                    os.utime(aas, (game.LONG_AGO, game.LONG_AGO))
                else:
                    aas.unlink()
                out, err = self.run_pack(status=0)

                self.assertEqual(err, b"")
                expected = game.ENTRIES[:1] + game.ENTRIES[2:4] + entries
                self.assertEqual(out, crlf(game.report(expected, missing=False,
                                                       notes=game.PACK_NOTES + note,
                                                       size=self.pack.stat().st_size)))
                self.assertEqual([entry[0] for entry in game.read_pack(self.pack)], expected)

    def test_a_pack_that_cannot_be_written_leaves_the_earlier_one_as_it_was(self):
        self.pack.write_bytes(b"an earlier pack")
        # Where the new pack is written before it replaces the earlier one.
        (self.maps / "box.pk3.vmc-new").mkdir()
        out, err = self.run_pack()
        self.assertEqual((out, err), (b"", PROGRAM + b"box.pk3 could not be written: "
                                      b"Is a directory.\r\n"))
        self.assertEqual(self.pack.read_bytes(), b"an earlier pack")

    def test_no_pack_without_a_quake_iii_map(self):
        bsp = self.maps / "box.bsp"
        cases = [
            ("missing", None, b"there is no box.bsp to pack; compile box first."),
            ("another version", b"IBSP\x2f" + game.BOX_BSP[5:],
             b"box.bsp is not a Quake III Arena map."),
            ("a lump beyond its end", game.BOX_BSP[:-1], b"box.bsp is not a Quake III Arena map."),
        ]
        for what, data, line in cases:
            with self.subTest(bsp=what):
                bsp.unlink(missing_ok=True)
                if data is not None:
                    bsp.write_bytes(data)
                out, err = self.run_pack()
                self.assertEqual((out, err), (b"", PROGRAM + line + b"\r\n"))
                self.assertFalse(self.pack.exists())
                self.assertFalse((self.maps / "box.pk3.vmc-new").exists())

    def test_with_a_preset_the_map_is_compiled_first_and_packed_only_when_that_completed(self):
        out, err = self.run_pack(["--preset", "1"])
        self.assertEqual(err, b"")
        self.assertTrue(out.startswith(crlf(texts.SELECTED[1])), out)
        self.assertTrue(out.endswith(crlf(texts.finished(1, "box.map") + game.report())), out)
        self.assertEqual(self.script_names(), [b"zelkcbsp.bat"])
        self.assertEqual([entry[0] for entry in game.read_pack(self.pack)], game.ENTRIES)

        self.pack.unlink()
        out, _ = self.run_pack(["--preset", "1"], ending="zelkcbsp.bat exit 1")
        self.assertTrue(out.endswith(b"Compiling box.map stopped: zelkcbsp.bat ended with exit "
                                     b"code 1.\r\n\r\n"), out)
        self.assertFalse(self.pack.exists())
