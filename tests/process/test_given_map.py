"""A map handed to the tool on its command line: compiled in the korvadune/maps folder that holds
it, for the game directory above, whatever the working folder; zelkdir.dat is neither read nor
written."""

import os
import subprocess
import zipfile

import dialogue_texts as texts
from dialogue_texts import crlf
from test_scripts import EXE, ScriptsFixture, marker

PROGRAM = b"vantorm-map-compiler: "


class GivenMapTest(ScriptsFixture):
    def setUp(self):
        super().setUp()
        # A folder name the interpreter would cut at the & and expand at the % signs.
        self.game = self.make_game_dir("Q3 & 100% x")
        self.maps = self.game / "korvadune" / "maps"
        self.maps.mkdir(parents=True)
        (self.maps / "mymap.map").write_bytes(b"{\n}\n")
        self.elsewhere = self.root / "elsewhere"
        self.elsewhere.mkdir()

    def run_given(self, arguments, typed=b"", status=0, ending=None, cwd=None, writes=None):
        done = subprocess.run([EXE, *arguments], input=typed, capture_output=True,
                              cwd=self.elsewhere if cwd is None else cwd,
                              env=self.environment(ending=ending, writes=writes), timeout=60)
        self.assertEqual(done.returncode, status, done.stderr)
        return done.stdout, done.stderr

    def map_arg(self):
        return os.fsencode(self.maps / "mymap.map")

    def test_a_preset_compiles_the_map_in_its_maps_folder_as_the_dialogue_would(self):
        stored = (self.work / "zelkdir.dat").read_bytes()
        out, err = self.run_given([b"--preset", b"4", b"--no-run", self.map_arg()])

        self.assertEqual(err, b"")
        self.assertTrue(out.startswith(crlf(texts.SELECTED[4])), out)
        self.assertTrue(out.endswith(crlf(texts.finished(4, "mymap.map"))), out)
        # Written and run in the maps folder, naming the map as typed at the map prompt.
        self.assertEqual(sorted(p.name for p in self.maps.iterdir()),
                         ["mymap.map", "zelkcbsp.bat", "zelkclight.bat", "zelkcvis.bat"])
        for name, switches in (("zelkcbsp.bat", []), ("zelkcvis.bat", [b"-vis"]),
                               ("zelkclight.bat", [b"-light"])):
            self.assertEqual((self.maps / name).read_bytes(),
                             self.compile_text(switches, b"mymap.map",
                                               lead=b"" if name == "zelkcbsp.bat" else b" ")
                             .replace(b"%", b"%%"))
        self.assertEqual({c["cwd"] for c in self.calls("cmd")}, {os.fsencode(self.maps)})
        self.assertEqual([c["argv"][-1] for c in self.calls("recorder")],
                         [os.fsencode(self.game) + b"\\korvadune\\maps\\mymap.map"] * 3)
        # No settings file anywhere, and the stored one untouched.
        self.assertEqual(list(self.elsewhere.iterdir()), [])
        self.assertEqual((self.work / "zelkdir.dat").read_bytes(), stored)

    def test_a_relative_map_is_found_from_the_working_folder(self):
        out, _ = self.run_given([b"--preset", b"1", b"--no-run",
                                 b"../" + os.fsencode(self.game.name) + b"/korvadune/./maps/mymap.map"])
        self.assertIn(crlf(texts.finished(1, "mymap.map")), out)
        self.assertTrue((self.maps / "zelkcbsp.bat").exists())

    def test_the_game_starts_with_run_only_after_a_compile_that_completed(self):
        out, _ = self.run_given([b"--run", b"--preset", b"1", self.map_arg()])
        self.assertIn(crlf(texts.finished(1, "mymap.map")) + marker(b"runmap.bat"), out)
        game = self.calls("recorder")[-1]
        self.assertEqual(game["cwd"], os.fsencode(self.game))
        self.assertEqual(game["argv"][-2:], [b"+devmap", b"mymap"])

        self.log.unlink()
        out, _ = self.run_given([b"--run", b"--preset", b"1", self.map_arg()], status=1,
                                ending="zelkcbsp.bat exit 1")
        self.assertTrue(out.endswith(b"Compiling mymap.map stopped: zelkcbsp.bat ended with exit "
                                     b"code 1.\r\n\r\n"), out)
        self.assertEqual(self.script_names(), [b"zelkcbsp.bat"])

    def test_a_yes_after_a_compile_that_did_not_complete_names_the_bsp_the_game_starts_on(self):
        # Where the scripts name it: a name beside the game folder.
        bsp = self.root / (self.game.name + "\\korvadune\\maps\\mymap.bsp")
        earlier = 1_000_000_000  # long before this compile, whatever the clock's tick
        cases = [
            # what is on disk before, the stage that fails, whether the BSP stage writes the .bsp
            ("none", "zelkcbsp.bat", False, texts.no_bsp("mymap.bsp")),
            ("earlier", "zelkcbsp.bat", False, texts.earlier_bsp("mymap.map", "mymap.bsp")),
            ("earlier", "zelkclight.bat", True, texts.bsp_it_wrote("mymap.map", "mymap.bsp")),
            ("none", "zelkcvis.bat", True, texts.bsp_it_wrote("mymap.map", "mymap.bsp")),
        ]
        for before, failing, written, note in cases:
            with self.subTest(before=before, failing=failing):
                bsp.unlink(missing_ok=True)
                if before == "earlier":
                    bsp.write_bytes(b"old")
                    os.utime(bsp, (earlier, earlier))
                out, _ = self.run_given([b"--preset", b"4", self.map_arg()], typed=b"y\n", status=1,
                                        ending=failing + " exit 1",
                                        writes=["zelkcbsp.bat"] if written else [])
                self.assertIn(crlf(texts.RUN_QUESTION + "\n" + note) + marker(b"runmap.bat"), out)

    def test_a_yes_after_a_stop_without_a_bsp_names_where_the_game_finds_one(self):
        def pack(path, name):
            with zipfile.ZipFile(path, "w") as archive:
                archive.writestr(name, b"IBSP")

        korvadune = self.game / "korvadune"
        base = self.game / "baseq3"
        (base / "maps").mkdir(parents=True)
        # The game's order: the mod's packs, the last by name first, in any case; then baseq3's
        # loose files; then its packs. A pack that is no zip is passed over.
        pack(korvadune / "aa.pk3", "maps/mymap.bsp")
        pack(korvadune / "zz-MyMap.pk3", "MAPS/MyMap.bsp")
        (korvadune / "zzz.pk3").write_bytes(b"PK junk")
        (base / "maps" / "mymap.bsp").write_bytes(b"IBSP")
        pack(base / "pak0.pk3", "maps/mymap.bsp")
        steps = [
            (texts.bsp_elsewhere("mymap.bsp", "korvadune\\zz-MyMap.pk3"),
             [korvadune / "aa.pk3", korvadune / "zz-MyMap.pk3"]),
            (texts.bsp_elsewhere("mymap.bsp", "baseq3\\maps"), [base / "maps" / "mymap.bsp"]),
            (texts.bsp_elsewhere("mymap.bsp", "baseq3\\pak0.pk3"), [base / "pak0.pk3"]),
            (texts.no_bsp("mymap.bsp"), []),
        ]
        for note, found_there in steps:
            with self.subTest(note=note):
                out, _ = self.run_given([b"--preset", b"1", self.map_arg()], typed=b"y\n",
                                        status=1, ending="zelkcbsp.bat exit 1")
                self.assertIn(crlf(texts.RUN_QUESTION + "\n" + note) + marker(b"runmap.bat"), out)
                for path in found_there:
                    path.unlink()

    def test_without_a_preset_the_compile_menu_and_the_run_question_are_asked_then_it_ends(self):
        out, _ = self.run_given([self.map_arg()], typed=b"3\ny\ny\n")
        self.assertTrue(out.startswith(crlf(texts.COMPILE_MENU + texts.SELECTED[3])), out)
        self.assertIn(crlf(texts.finished(3, "mymap.map") + texts.RUN_QUESTION + "\n")
                      + marker(b"runmap.bat"), out)
        self.assertNotIn(crlf(texts.QUIT_QUESTION), out)
        self.assertTrue(out.endswith(b"[recorder: quake3.exe]\r\n"), out)
        self.assertEqual(self.script_names(), [b"zelkcbsp.bat", b"zelkcvis.bat", b"runmap.bat"])

    def test_a_refused_command_line_or_map_gets_one_line_and_status_2(self):
        (self.elsewhere / "korvadune").mkdir()
        (self.elsewhere / "folder.map").mkdir()
        (self.elsewhere / "loose.map").write_bytes(b"")
        (self.maps / "mymap.bsp").write_bytes(b"IBSP")
        cases = [
            ([b"--preset", b"6", self.map_arg()],
             b"--preset takes a number from 1 to 5; try vantorm-map-compiler --help"),
            ([b"--run", b"--no-run", self.map_arg()],
             b"--run and --no-run cannot both be given; try vantorm-map-compiler --help"),
            ([b"--preset", b"1"], b"no map is given; try vantorm-map-compiler --help"),
            ([self.map_arg(), b"other.map"],
             b'unexpected argument "other.map"; try vantorm-map-compiler --help'),
            ([b"missing.map"], b"there is no map at missing.map."),
            # A folder is no map, nor is anything else dropped on the tool.
            ([b"folder.map"], b"there is no map at folder.map."),
            ([b"--preset", b"1", os.fsencode(self.maps / "mymap.bsp")],
             os.fsencode(self.maps / "mymap.bsp")
             + b" is not a .map file; hand the tool the map itself."),
            ([b"-"], b"- is not a .map file; hand the tool the map itself."),
            ([b"--pack", b"--run", self.map_arg()],
             b"--pack and --run cannot both be given; try vantorm-map-compiler --help"),
            ([b"loose.map"],
             b"loose.map is not in the korvadune\\maps folder of a Quake III Arena directory."),
        ]
        for arguments, line in cases:
            with self.subTest(arguments=arguments):
                out, err = self.run_given(arguments, typed=b"1\n", status=2)
                self.assertEqual((out, err), (b"", PROGRAM + line + b"\r\n"))
                self.assertFalse(self.log.exists())
                self.assertEqual(sorted(p.name for p in self.maps.iterdir()),
                                 ["mymap.bsp", "mymap.map"])
