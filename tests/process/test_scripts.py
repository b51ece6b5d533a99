"""Compile and launch scripts, run through a stand-in command interpreter that records its calls."""

import json
import os
import resource
import shutil
import signal
import subprocess
import tempfile
import termios
import unittest
from pathlib import Path

import dialogue_texts as texts
import harness
from harness import Terminal, crlf

EXE = os.environ["VMC_EXE"]
STAND_IN_CMD = os.environ["VMC_STAND_IN_CMD"]
RECORDER = os.environ["VMC_RECORDER"]

# What reaches the console up to each answer, line ends of the answers read with endLine included.
ACTION_MENU = crlf(harness.ACTION_MENU)
MAP_PROMPT = crlf(harness.MAP_PROMPT + "\n")
COMPILE_MENU = crlf(harness.COMPILE_MENU)
RUN_QUESTION = crlf(harness.RUN_QUESTION + "\n")
QUIT_QUESTION = crlf(harness.QUIT_QUESTION)
SELECTION_4 = crlf(harness.SELECTED[4])
COMPLETION_4 = crlf(harness.finished(4, "mymap"))
CANNOT_COMPILE = crlf(texts.CANNOT_COMPILE)
CANNOT_RUN = crlf(texts.CANNOT_RUN)


def map_file(map_name):
    """The map file as the compile scripts name it: with ".map" unless it ends in one."""
    return map_name if map_name.lower().endswith(b".map") else map_name + b".map"


# Bytes of a map compiler that is told the game's folder and the mod: its help names the switch.
Q3MAP2_BYTES = b"\x7fELF\0\0usage: q3map2 [-fs_basepath <path>] [-fs_game <game>]\0"


def marker(name):
    return b"[stand-in cmd: " + name + b"]\r\n"


class ScriptsFixture(unittest.TestCase):
    """A game folder with recorders, the tool's working folder in its korvadune/maps, as users
    have it, so that runmap.bat's two "cd.." lines climb to the game folder; a log of calls."""

    def setUp(self):
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.root = Path(temp.name)
        self.log = self.root / "calls.log"
        self.work = self.root / "game dir" / "korvadune" / "maps"
        self.work.mkdir(parents=True)
        self.game = self.make_game_dir("game dir")

    def make_game_dir(self, name):
        game = self.root / name
        (game / "tools").mkdir(parents=True, exist_ok=True)
        shutil.copy(RECORDER, game / "tools" / "q3map.exe")
        shutil.copy(RECORDER, game / "quake3.exe")
        # The stand-in runs the programs with "/" for "\\"; the tool looks them up as the scripts
        # name them, which here are names of files beside the folder, backslashes and all.
        for program in self.programs(game):
            program.write_bytes(b"")
        # The map most tests compile, where a failed stage looks for it.
        self.hold_map(game, "mymap.map")
        self.store_game_dir(os.fsencode(game))
        return game

    def map_looked_up(self, game, file_name):
        """The map file of `game` as the tool looks for it: a name beside the folder."""
        return game.parent / (game.name + "\\korvadune\\maps\\" + file_name)

    def hold_map(self, game, file_name):
        self.map_looked_up(game, file_name).write_bytes(b"")

    def programs(self, game):
        """The map compiler and the game, as the tool looks for them in `game`."""
        return (game.parent / (game.name + "\\tools\\q3map.exe"),
                game.parent / (game.name + "\\quake3.exe"))

    def put(self, what, path):
        """Makes `path` a "file", a "folder", a "link loop", a "device" or "nothing"."""
        if path.is_dir() and not path.is_symlink():
            path.rmdir()
        else:
            path.unlink(missing_ok=True)
        if what == "file":
            path.write_bytes(b"")
        elif what == "folder":
            path.mkdir()
        elif what == "link loop":
            path.symlink_to(path.name)
        elif what == "device":
            path.symlink_to("/dev/null")

    def store_game_dir(self, directory):
        (self.work / "zelkdir.dat").write_bytes(directory.replace(b" ", b"*"))

    def environment(self, comspec=STAND_IN_CMD, path=None, ending=None, writes=None):
        """`ending` is what the stand-in interpreter makes of one script; `writes` the scripts
        whose stages write the file they make."""
        env = dict(os.environ)
        env.pop("COMSPEC", None)
        env.pop("VMC_STAND_IN_ENDING", None)
        env.pop("VMC_STAND_IN_WRITES", None)
        env["VMC_RECORD_LOG"] = str(self.log)
        if comspec is not None:
            env["COMSPEC"] = comspec
        if path is not None:
            env["PATH"] = path
        if ending is not None:
            env["VMC_STAND_IN_ENDING"] = ending
        if writes is not None:
            env["VMC_STAND_IN_WRITES"] = " ".join(writes)
        return env

    def run_tool(self, typed, comspec=STAND_IN_CMD, path=None, status=0, ending=None, cwd=None,
                 writes=None, **popen):
        """Runs the tool with its output on pipes, in the working folder unless `cwd` says."""
        done = subprocess.run(
            [EXE], input=typed, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            cwd=self.work if cwd is None else cwd,
            env=self.environment(comspec, path, ending, writes),
            timeout=60,  # only turns a hang into a failure
            **popen,
        )
        self.assertEqual(done.stderr, b"")
        self.assertEqual(done.returncode, status)
        return done.stdout

    def calls(self, who=None):
        if not self.log.exists():
            return []
        records = []
        for line in self.log.read_text().splitlines():
            raw = json.loads(line)
            record = {
                "who": raw["who"],
                "argv": [bytes.fromhex(a) for a in raw["argv"]],
                "cwd": bytes.fromhex(raw["cwd"]),
            }
            if raw["who"] == "recorder":
                record["sigpipe_ignored"] = raw["sigpipe_ignored"]
            if raw["who"] == "cmd":
                record["ignored"] = raw["ignored"]
                record["blocked"] = raw["blocked"]
                record["script"] = None if raw["script"] is None else bytes.fromhex(raw["script"])
                record["batch_files"] = {
                    bytes.fromhex(k).decode(): bytes.fromhex(v) for k, v in raw["batch_files"].items()
                }
            records.append(record)
        return [r for r in records if who is None or r["who"] == who]

    def script_names(self):
        return [c["argv"][2] for c in self.calls("cmd")]

    def bat(self, name):
        return (self.work / name).read_bytes()

    def compile_text(self, switches, map_name=b"mymap", lead=b" ", told=()):
        """A compile script's text; `told` are the arguments before the switches."""
        game = os.fsencode(self.game)
        text = lead + b'"' + game + b'\\tools\\q3map.exe"'
        for switch in [*told, *switches]:
            text += b' "' + switch + b'"'
        return text + b' "' + game + b"\\korvadune\\maps\\" + map_file(map_name) + b'"'

    def echo(self, cwd, line):
        return b"\r\n" + os.fsencode(cwd) + b">" + line + b"\r\n"


class ScriptsTest(ScriptsFixture):
    def test_preset_writes_all_scripts_before_the_first_call_and_runs_them_in_order(self):
        out = self.run_tool(b"1\nmymap\n4\nn\ny\n")

        texts = {
            "zelkcbsp.bat": self.compile_text([], lead=b""),
            "zelkcvis.bat": self.compile_text([b"-vis"]),
            "zelkclight.bat": self.compile_text([b"-light"]),
        }
        cmd_calls = self.calls("cmd")
        self.assertEqual(self.script_names(), [b"zelkcbsp.bat", b"zelkcvis.bat", b"zelkclight.bat"])
        for call in cmd_calls:
            self.assertEqual(call["argv"][0], os.fsencode(STAND_IN_CMD))
            self.assertEqual(call["argv"][1], b"/c")
            self.assertEqual(call["cwd"], os.fsencode(self.work))
            self.assertEqual(call["batch_files"], texts)
        q3map = os.fsencode(self.game / "tools" / "q3map.exe")
        map_path = os.fsencode(self.game) + b"\\korvadune\\maps\\mymap.map"
        self.assertEqual(
            [c["argv"] for c in self.calls("recorder")],
            [[q3map, map_path], [q3map, b"-vis", map_path], [q3map, b"-light", map_path]],
        )
        # The tool ignores SIGPIPE for itself; the programs it starts get the default back.
        self.assertEqual([c["sigpipe_ignored"] for c in self.calls("recorder")], [False] * 3)

        # The selection message comes before the first marker and the completion after the last.
        interpreter = b""
        for name in texts:
            interpreter += marker(name.encode()) + self.echo(self.work, texts[name])
            interpreter += b"[recorder: q3map.exe]\r\n"
        self.assertEqual(
            out,
            ACTION_MENU + MAP_PROMPT + COMPILE_MENU + SELECTION_4 + interpreter + COMPLETION_4
            + RUN_QUESTION + QUIT_QUESTION,
        )

    def test_later_preset_leaves_scripts_it_does_not_write(self):
        self.run_tool(b"1\nmymap\n4\nn\nn\nother\n2\nn\ny\n")

        self.assertEqual(
            self.script_names(),
            [b"zelkcbsp.bat", b"zelkcvis.bat", b"zelkclight.bat", b"zelkcbsp.bat", b"zelkcfastvis.bat"],
        )
        self.assertEqual(self.bat("zelkcvis.bat"), self.compile_text([b"-vis"]))
        self.assertEqual(self.bat("zelkclight.bat"), self.compile_text([b"-light"]))
        self.assertEqual(self.bat("zelkcbsp.bat"), self.compile_text([], b"other", lead=b""))
        self.assertEqual(self.bat("zelkcfastvis.bat"), self.compile_text([b"-vis", b"-fast"], b"other"))

    def test_script_that_cannot_be_written_stops_the_preset_before_any_run(self):
        cases = [
            # how the script cannot be written, which one, the system's reason
            ("folder", "zelkcvis.bat", b"Is a directory"),
            # The open succeeds; the bytes do not fit.
            ("full device", "zelkclight.bat", b"No space left on device"),
        ]
        for how, name, reason in cases:
            with self.subTest(how=how):
                self.log.unlink(missing_ok=True)
                for old in self.work.glob("*.bat"):
                    shutil.rmtree(old) if old.is_dir() and not old.is_symlink() else old.unlink()
                (self.work / "zelkcbsp.bat").write_bytes(b"old text")
                if how == "folder":
                    (self.work / name).mkdir()
                else:
                    (self.work / name).symlink_to("/dev/full")

                out = self.run_tool(b"1\nmymap\n4\nn\ny\n", status=1)

                self.assertEqual(self.calls(), [])
                # The other scripts are written all the same.
                self.assertEqual(self.bat("zelkcbsp.bat"), self.compile_text([], lead=b""))
                self.assertEqual(
                    out,
                    ACTION_MENU + MAP_PROMPT + COMPILE_MENU + SELECTION_4
                    + b"\r\nCompiling mymap stopped: " + name.encode()
                    + b" could not be written: " + reason + b".\r\n\r\n" + RUN_QUESTION
                    + QUIT_QUESTION)

    def test_runmap_that_cannot_be_written_is_not_run(self):
        for how, reason in (("folder", b"Is a directory"),
                            ("full device", b"No space left on device")):
            with self.subTest(how=how):
                self.log.unlink(missing_ok=True)
                runmap = self.work / "runmap.bat"
                shutil.rmtree(runmap) if runmap.is_dir() and not runmap.is_symlink() else \
                    runmap.unlink(missing_ok=True)
                if how == "folder":
                    runmap.mkdir()
                else:
                    runmap.symlink_to("/dev/full")

                # The launch leaves the exit status alone.
                out = self.run_tool(b"1\nmymap\n1\ny\ny\n")

                self.assertEqual(self.script_names(), [b"zelkcbsp.bat"])
                self.assertTrue(out.endswith(
                    RUN_QUESTION + b"Cannot run the map: runmap.bat could not be written: " + reason
                    + b".\r\n" + QUIT_QUESTION))

    def test_failing_script_stops_the_preset_and_the_run_question_follows(self):
        cases = [
            # preset, the stand-in's ending, scripts run, the stop message's end
            (4, "zelkcvis.bat exit 2", [b"zelkcbsp.bat", b"zelkcvis.bat"],
             b"zelkcvis.bat ended with exit code 2."),
            (5, "zelkcbsp.bat exit 255", [b"zelkcbsp.bat"],
             b"zelkcbsp.bat ended with exit code 255."),
            (2, "zelkcfastvis.bat signal 15", [b"zelkcbsp.bat", b"zelkcfastvis.bat"],
             b"zelkcfastvis.bat was ended by signal 15."),
        ]
        for preset, ending, ran, stopped in cases:
            with self.subTest(ending=ending):
                self.log.unlink(missing_ok=True)
                for old in self.work.glob("*.bat"):
                    old.unlink()

                out = self.run_tool(b"1\nmymap\n%d\nn\ny\n" % preset, status=1, ending=ending)

                self.assertEqual(self.script_names(), ran)
                # Every script of the preset was on disk before the first one ran.
                self.assertEqual(len(self.calls("cmd")[0]["batch_files"]), 3 if preset > 3 else 2)
                # The message follows the failing script's own output, in place of the completion.
                self.assertTrue(out.endswith(
                    b"[recorder: q3map.exe]\r\n\r\nCompiling mymap stopped: " + stopped
                    + b"\r\n\r\n" + RUN_QUESTION + QUIT_QUESTION), out)
                self.assertNotIn(b"Finished", out)

    def test_a_good_compile_after_a_stopped_one_still_ends_with_status_1(self):
        out = self.run_tool(b"1\nmymap\n3\ny\nn\nother\n1\nn\ny\n", status=1,
                            ending="zelkcvis.bat exit 1")

        self.assertEqual(self.script_names(),
                         [b"zelkcbsp.bat", b"zelkcvis.bat", b"runmap.bat", b"zelkcbsp.bat"])
        self.assertIn(b"stopped: zelkcvis.bat ended with exit code 1.", out)
        self.assertTrue(out.endswith(crlf(harness.finished(1, "other")) + RUN_QUESTION
                                     + QUIT_QUESTION))

    def test_interpreter_gets_the_console_signals_as_the_tool_got_them(self):
        # The tool only notes Ctrl+C while a script runs: the interpreter must still stop on it.
        self.run_tool(b"1\nmymap\n1\ny\ny\n")
        self.assertEqual([(c["ignored"], c["blocked"]) for c in self.calls("cmd")],
                         [([], []), ([], [])])

        # Started to ignore Ctrl+C, as from a shell's background job: so is the interpreter.
        def ignore_sigint():
            signal.signal(signal.SIGINT, signal.SIG_IGN)

        self.log.unlink()
        self.run_tool(b"1\nmymap\n1\ny\ny\n", preexec_fn=ignore_sigint)
        self.assertEqual([c["ignored"] for c in self.calls("cmd")], [["INT"], ["INT"]])

    def test_status_of_the_interpreter_is_read_even_when_sigchld_is_ignored(self):
        # An ignored SIGCHLD, handed down by the parent, makes waiting lose the exit status.
        def ignore_sigchld():
            signal.signal(signal.SIGCHLD, signal.SIG_IGN)

        out = self.run_tool(b"1\nmymap\n1\nn\ny\n", status=1, ending="zelkcbsp.bat exit 3",
                            preexec_fn=ignore_sigchld)
        self.assertIn(b"stopped: zelkcbsp.bat ended with exit code 3.", out)

    def test_missing_interpreter_stops_the_compile_and_the_launch_says_so(self):
        empty = self.root / "empty"
        empty.mkdir()
        for comspec in (None, str(self.root / "no-such-cmd")):
            with self.subTest(comspec=comspec):
                out = self.run_tool(b"1\nmymap\n4\ny\ny\n", comspec=comspec, path=str(empty),
                                    status=1)
                self.assertEqual(
                    out,
                    ACTION_MENU + MAP_PROMPT + COMPILE_MENU + SELECTION_4
                    + b"\r\nCompiling mymap stopped: no command interpreter could be started to run"
                    b" zelkcbsp.bat.\r\n\r\n"
                    + RUN_QUESTION + crlf(texts.no_bsp("mymap.bsp"))
                    + b"Cannot run the map: no command interpreter could be started to run"
                    b" runmap.bat.\r\n"
                    + QUIT_QUESTION,
                )
                self.assertEqual(self.bat("zelkclight.bat"), self.compile_text([b"-light"]))
                self.assertEqual(self.bat("runmap.bat")[:4], b"cd..")
                self.assertEqual(self.calls(), [])

    def test_comspec_first_then_cmd_exe_from_working_directory_then_path(self):
        on_path = self.root / "bin"
        on_path.mkdir()
        shutil.copy(STAND_IN_CMD, on_path / "cmd.exe")
        cases = [
            # where cmd.exe lies, COMSPEC
            ("work", STAND_IN_CMD),
            ("work", None),
            ("work", str(self.root / "no-such-cmd")),
            ("path", None),
        ]
        for where, comspec in cases:
            with self.subTest(where=where, comspec=comspec):
                local = self.work / "cmd.exe"
                if where == "work":
                    shutil.copy(STAND_IN_CMD, local)
                elif local.exists():
                    local.unlink()
                self.log.unlink(missing_ok=True)

                self.run_tool(b"1\nmymap\n1\nn\ny\n", comspec=comspec, path=str(on_path))

                calls = self.calls("cmd")
                self.assertEqual([c["argv"][1:] for c in calls], [[b"/c", b"zelkcbsp.bat"]])
                expected = b"./cmd.exe" if where == "work" else b"cmd.exe"
                if comspec == STAND_IN_CMD:
                    expected = os.fsencode(STAND_IN_CMD)
                self.assertEqual(calls[0]["argv"][0], expected)

    def test_runmap_is_written_and_run_only_on_yes(self):
        game = os.fsencode(self.game)

        def runmap(map_name):
            return (
                b"cd..\r\ncd..\r\n\"" + game + b"\\quake3.exe\" +set sv_pure 0 +set fs_game korvadune"
                b" +set g_gametype 0 +devmap \"" + map_name + b'"'
            )

        out = self.run_tool(b"1\nmymap\n1\ny\ny\n")
        self.assertEqual(self.bat("runmap.bat"), runmap(b"mymap"))
        self.assertEqual(len(self.bat("runmap.bat")), 92 + len(game) + len(b"mymap"))
        quake3 = self.calls("recorder")[-1]
        self.assertEqual(quake3["cwd"], os.fsencode(self.game))
        self.assertEqual(
            quake3["argv"],
            [os.fsencode(self.game / "quake3.exe"), b"+set", b"sv_pure", b"0", b"+set", b"fs_game",
             b"korvadune", b"+set", b"g_gametype", b"0", b"+devmap", b"mymap"],
        )
        # The launch step adds nothing of its own between the run answer and the quit question.
        launch = (
            marker(b"runmap.bat")
            + self.echo(self.work, b"cd..")
            + self.echo(self.work.parent, b"cd..")
            + self.echo(self.game, runmap(b"mymap").split(b"\r\n")[2])
            + b"[recorder: quake3.exe]\r\n"
        )
        self.assertTrue(out.endswith(RUN_QUESTION + launch + QUIT_QUESTION))

        self.run_tool(b"1\nother\n1\nn\ny\n")
        self.assertEqual(self.bat("runmap.bat"), runmap(b"mymap"))
        self.assertEqual(self.script_names().count(b"runmap.bat"), 1)

        self.run_tool(b"1\nthird\n1\nY\ny\n")
        self.assertEqual(self.bat("runmap.bat"), runmap(b"third"))

    def test_a_note_when_the_game_would_start_outside_the_game_directory(self):
        note = crlf("Note: the game starts two folders up from here, which is not the Quake III "
                    "Arena directory; start this tool in its korvadune\\maps folder so that the "
                    "game finds its data.\n")
        elsewhere = self.root / "elsewhere" / "two" / "levels"
        elsewhere.mkdir(parents=True)
        (self.root / "link to game").symlink_to(self.game)
        # Where the tool looks for the game by that name: only a directory that holds the game is
        # worth the note.
        (self.root / "link to game\\quake3.exe").write_bytes(b"")
        game = os.fsencode(self.game)
        cases = [
            # working folder, stored directory, noted, exit status
            (elsewhere, game, True, 0),
            (elsewhere, os.fsencode(self.root / "link to game"), True, 0),
            # The same folder by other names.
            (self.work, os.fsencode(self.root / "link to game"), False, 0),
            (self.work, game + b"/", False, 0),
            (self.work, game + b"/korvadune/..", False, 0),
            # A directory that does not exist says nothing: the game's own error will. (Its
            # compile fails: there is no map compiler.)
            (elsewhere, os.fsencode(self.root / "no such dir"), False, 1),
        ]
        for cwd, stored, noted, status in cases:
            with self.subTest(cwd=cwd.name, stored=stored):
                self.log.unlink(missing_ok=True)
                (cwd / "zelkdir.dat").write_bytes(stored.replace(b" ", b"*"))

                out = self.run_tool(b"1\nmymap\n1\ny\ny\n", cwd=cwd, status=status)

                launch = out[out.index(RUN_QUESTION) + len(RUN_QUESTION):]
                # A compile that failed is said first.
                failed = crlf(texts.no_bsp("mymap.bsp")) if status else b""
                self.assertTrue(launch.startswith(failed + (note if noted else b"")
                                                  + marker(b"runmap.bat")), launch)
                self.assertEqual(self.script_names(), [b"zelkcbsp.bat", b"runmap.bat"])

    def test_percent_reaches_the_programs_single(self):
        self.game = self.make_game_dir("100% sure %PATH%")
        self.hold_map(self.game, "50%off.map")
        game = os.fsencode(self.game)

        out = self.run_tool(b"1\n50%off\n1\ny\ny\n")

        self.assertEqual(
            self.bat("zelkcbsp.bat"),
            b'"' + game.replace(b"%", b"%%") + b'\\tools\\q3map.exe" "'
            + game.replace(b"%", b"%%") + b'\\korvadune\\maps\\50%%off.map"',
        )
        q3map, quake3 = self.calls("recorder")
        self.assertEqual(q3map["argv"], [game + b"/tools/q3map.exe", game + b"\\korvadune\\maps\\50%off.map"])
        self.assertEqual(quake3["argv"][0], game + b"/quake3.exe")
        self.assertEqual(quake3["argv"][-1], b"50%off")
        self.assertIn(b"\r\nFinished compiling 50%off into .bsp format.\r\n\r\n", out)

        # The programs are looked up with "%" single too: both are there, so nothing is said.
        out = self.run_tool(b"1\n50%off\n1\ny\ny\n", ending="runmap.bat exit 127")
        self.assertTrue(out.endswith(b"[recorder: quake3.exe]\r\n" + QUIT_QUESTION), out)
        out = self.run_tool(b"1\n50%off\n1\nn\ny\n", status=1, ending="zelkcbsp.bat exit 127")
        self.assertTrue(out.endswith(b" ended with exit code 127.\r\n\r\n" + RUN_QUESTION
                                     + QUIT_QUESTION), out)

    def test_a_leaking_map_is_named_with_the_file_that_traces_the_leak(self):
        traces = (b", beside the map, traces the leak; load it in the map editor as a pointfile."
                  b"\r\n\r\n")
        cases = [
            # preset, map name, a stale leak file of an earlier compile, what ends the compile
            (4, b"leak", None, b"\r\nCompiling leak stopped: the map leaks.\r\nleak.lin" + traces),
            (4, b"leak.map", None,
             b"\r\nCompiling leak.map stopped: the map leaks.\r\nleak.lin" + traces),
            (4, b"leak%x", None,
             b"\r\nCompiling leak%x stopped: the map leaks.\r\nleak%x.lin" + traces),
            # Without ".map" a dot is part of the name, in the map file and the leak file alike.
            (4, b"leak.1", None,
             b"\r\nCompiling leak.1 stopped: the map leaks.\r\nleak.1.lin" + traces),
            # A BSP alone still loads: it completes, and says so after "Finished".
            (1, b"leak.map", None,
             crlf(harness.finished(1, "leak.map")) + b"The map leaks: leak.lin" + traces),
            # The BSP stage removes an earlier compile's leak file first.
            (1, b"mymap", b"mymap.lin", crlf(harness.finished(1, "mymap"))),
            (4, b"mymap.map", b"mymap.lin", crlf(harness.finished(4, "mymap.map"))),
        ]
        # Beside the map as the BSP script names it: here, a name with backslashes in it.
        beside_map = os.fsencode(self.game.name) + b"\\korvadune\\maps\\"
        for preset, map_name, stale, ending in cases:
            with self.subTest(preset=preset, map_name=map_name, stale=stale):
                self.log.unlink(missing_ok=True)
                for old in self.root.glob("*.lin"):
                    old.unlink()
                if stale is not None:
                    (self.root / os.fsdecode(beside_map + stale)).write_bytes(b"0 0 0\n")
                leaks = map_name.startswith(b"leak")

                out = self.run_tool(b"1\n" + map_name + b"\n%d\nn\ny\n" % preset,
                                    status=1 if leaks and preset > 1 else 0)

                self.assertTrue(out.endswith(ending + RUN_QUESTION + QUIT_QUESTION), out)
                self.assertEqual(len(self.script_names()), 3 if preset == 4 and not leaks else 1)
                leak_file = texts.stem(map_name.decode()).encode() + b".lin"
                self.assertEqual([os.fsencode(p.name) for p in self.root.glob("*.lin")],
                                 [beside_map + leak_file] if leaks else [])

    def test_a_stage_that_exited_with_a_code_says_when_there_is_no_map_compiler(self):
        # Stored with a trailing backslash: named as stored, looked for with one backslash.
        game = os.fsdecode(self.game)
        self.store_game_dir(os.fsencode(self.game) + b"\\")
        told = crlf(texts.no_compiler_at(game + "\\tools\\q3map.exe", game + "\\"))
        compiler = self.programs(self.game)[0]
        cases = [
            # what stands where the tool looks for the compiler, the stand-in's ending, told
            ("file", "zelkcbsp.bat exit 127", False),
            ("nothing", "zelkcbsp.bat exit 127", True),
            ("nothing", "zelkcvis.bat exit 127", True),
            ("folder", "zelkcbsp.bat exit 127", True),
            # The system cannot tell whether it is there.
            ("link loop", "zelkcbsp.bat exit 127", False),
            # Neither a file nor a folder: nothing may be claimed of it.
            ("device", "zelkcbsp.bat exit 127", False),
            # Only an exit code may be owed to a missing compiler.
            ("nothing", "zelkcvis.bat signal 15", False),
            # A name too long to look up: the directory by a link of 245 letters in the working
            # folder, whose compiler the tool looks for as one name of 261 bytes.
            ("name too long", "zelkcbsp.bat exit 127", False),
        ]
        for there, ending, noted in cases:
            with self.subTest(there=there, ending=ending):
                self.put(there, compiler)
                if there == "name too long":
                    (self.work / ("a" * 245)).symlink_to(self.game)
                    self.store_game_dir(b"a" * 245)
                script, how, number = ending.split()
                why = (b"ended with exit code " if how == "exit" else b"was ended by signal ")

                out = self.run_tool(b"1\nmymap\n4\nn\ny\n", status=1, ending=ending)

                self.assertTrue(out.endswith(
                    b"[recorder: q3map.exe]\r\n\r\nCompiling mymap stopped: " + script.encode()
                    + b" " + why + number.encode() + b".\r\n" + (told if noted else b"")
                    + b"\r\n" + RUN_QUESTION + QUIT_QUESTION), out)

    def test_a_directory_without_the_compiler_is_named_after_the_interpreters_own_line(self):
        missing = self.root / "no such dir"
        self.store_game_dir(os.fsencode(missing))

        out = self.run_tool(b"1\nmymap\n1\nn\ny\n", status=1)

        self.assertTrue(out.endswith(
            b"[stand-in cmd] not recognized as a program: " + os.fsencode(missing)
            + b"/tools/q3map.exe\r\n\r\nCompiling mymap stopped: zelkcbsp.bat ended with exit "
            b"code 1.\r\n"
            + crlf(texts.no_compiler_at(os.fsdecode(missing) + "\\tools\\q3map.exe",
                                        os.fsdecode(missing)))
            + b"\r\n" + RUN_QUESTION + QUIT_QUESTION), out)

    def test_a_launch_that_exited_with_a_code_says_when_there_is_no_game(self):
        game = os.fsdecode(self.game)
        self.store_game_dir(os.fsencode(self.game) + b"\\/")
        no_game = crlf(texts.no_game_at(game + "\\quake3.exe", game + "\\/"))
        # With the map compiler there, the directory is right and the game has another name.
        another_name = crlf(texts.game_by_another_name(game + "\\quake3.exe"))
        compiler, quake3 = self.programs(self.game)
        cases = [
            # what stands where the tool looks for the game and for the compiler, the stand-in's
            # ending, what is told
            ("file", "file", "runmap.bat exit 127", b""),
            ("nothing", "file", "runmap.bat exit 127", another_name),
            ("folder", "file", "runmap.bat exit 127", another_name),
            ("nothing", "nothing", "runmap.bat exit 127", no_game),
            ("nothing", "folder", "runmap.bat exit 127", no_game),
            ("nothing", "link loop", "runmap.bat exit 127", no_game),
            ("link loop", "file", "runmap.bat exit 127", b""),
            ("nothing", "file", "runmap.bat signal 15", b""),
            ("nothing", "file", None, b""),
        ]
        for there, compiler_there, ending, told in cases:
            with self.subTest(there=there, compiler=compiler_there, ending=ending):
                self.put(there, quake3)
                self.put(compiler_there, compiler)

                # The compile completed: the launch leaves the exit status alone.
                out = self.run_tool(b"1\nmymap\n1\ny\ny\n", ending=ending)

                self.assertTrue(out.endswith(b"[recorder: quake3.exe]\r\n" + told + QUIT_QUESTION),
                                out)

    def test_a_relative_game_directory_is_looked_for_from_the_working_folder(self):
        # As for the launch note, though runmap.bat climbs two folders before it starts the game.
        self.store_game_dir(b"rel")
        here = self.work / "rel\\quake3.exe"
        two_up = self.work.parent.parent / "rel\\quake3.exe"
        told = crlf(texts.no_game_at("rel\\quake3.exe", "rel"))
        for game_here, noted in ((True, False), (False, True)):
            with self.subTest(game_here=game_here):
                self.put("file" if game_here else "nothing", here)
                self.put("nothing" if game_here else "file", two_up)

                # No compiler there either: the compile fails, the launch is still asked for.
                out = self.run_tool(b"1\nmymap\n1\ny\ny\n", status=1)

                self.assertTrue(out.endswith(b"rel/quake3.exe\r\n" + (told if noted else b"")
                                             + QUIT_QUESTION), out)

    def test_a_typed_directory_with_a_trailing_backslash_is_joined_by_one_backslash(self):
        (self.work / "zelkdir.dat").unlink()
        game = os.fsencode(self.game)

        out = self.run_tool(game + b"\\\n1\nmymap\n4\ny\ny\n")

        # The compiler is there: no note.
        self.assertTrue(out.startswith(crlf(harness.FIRST_RUN) + ACTION_MENU), out)
        self.assertEqual(self.bat("zelkcbsp.bat"), self.compile_text([], lead=b""))
        self.assertEqual(self.bat("zelkcvis.bat"), self.compile_text([b"-vis"]))
        self.assertEqual(self.bat("zelkclight.bat"), self.compile_text([b"-light"]))
        self.assertEqual(self.bat("runmap.bat"),
                         b'cd..\r\ncd..\r\n"' + game + b'\\quake3.exe" +set sv_pure 0 +set fs_game'
                         b' korvadune +set g_gametype 0 +devmap "mymap"')
        self.assertEqual((self.work / "zelkdir.dat").read_bytes(),
                         game.replace(b" ", b"*") + b"\\")

    def test_a_directory_pasted_in_quotes_with_a_dot_compiles_the_map_file_in_the_game(self):
        # A dot above the map made the map compiler cut the path there and write the map outside
        # the game; the scripts now name the map file with its extension.
        self.game = self.make_game_dir("Quake III Arena 1.32")
        (self.work / "zelkdir.dat").unlink()
        game = os.fsencode(self.game)

        out = self.run_tool(b'"' + game + b'"\n1\nmymap\n4\ny\ny\n')

        # Stored and used without the quotes, and the compiler is there: no note.
        self.assertTrue(out.startswith(crlf(harness.FIRST_RUN) + ACTION_MENU), out)
        self.assertEqual(self.bat("zelkdir.dat"), game.replace(b" ", b"*"))
        map_path = game + b"\\korvadune\\maps\\mymap.map"
        q3map = os.fsencode(self.game / "tools" / "q3map.exe")
        self.assertEqual(
            [c["argv"] for c in self.calls("recorder")],
            [[q3map, map_path], [q3map, b"-vis", map_path], [q3map, b"-light", map_path],
             [os.fsencode(self.game / "quake3.exe"), b"+set", b"sv_pure", b"0", b"+set",
              b"fs_game", b"korvadune", b"+set", b"g_gametype", b"0", b"+devmap", b"mymap"]])
        self.assertIn(COMPLETION_4, out)

    def test_the_maps_folder_stored_as_the_directory_gets_the_game_line_and_no_placement_note(self):
        # Started in the right folder, the launch fails for want of a game in the directory, not
        # for where it starts.
        maps = os.fsdecode(self.work)
        self.store_game_dir(os.fsencode(self.work))

        out = self.run_tool(b"1\nmymap\n1\ny\ny\n", status=1)

        launch = out[out.index(RUN_QUESTION) + len(RUN_QUESTION):]
        self.assertTrue(launch.startswith(crlf(texts.no_bsp("mymap.bsp")) + marker(b"runmap.bat")),
                        launch)
        self.assertTrue(launch.endswith(
            crlf(texts.no_game_at(maps + "\\quake3.exe", maps)) + QUIT_QUESTION), launch)

    def test_a_leak_is_looked_for_where_a_directory_with_trailing_separators_puts_it(self):
        self.store_game_dir(os.fsencode(self.game) + b"\\/")
        lin = self.root / (self.game.name + "\\korvadune\\maps\\leak.lin")

        out = self.run_tool(b"1\nleak\n4\nn\ny\n", status=1)

        self.assertEqual(self.bat("zelkcbsp.bat"), self.compile_text([], b"leak", lead=b""))
        self.assertTrue(lin.is_file())
        self.assertTrue(out.endswith(
            b"\r\nCompiling leak stopped: the map leaks.\r\nleak.lin, beside the map, traces the"
            b" leak; load it in the map editor as a pointfile.\r\n\r\n" + RUN_QUESTION
            + QUIT_QUESTION), out)
        self.assertEqual(self.script_names(), [b"zelkcbsp.bat"])

    def test_the_bsp_and_the_game_take_the_maps_stem(self):
        for map_name, stem in ((b"box.map", b"box"), (b"dm.v2.map", b"dm.v2"), (b"ctf.1", b"ctf.1"),
                               (b"box.MAP", b"box")):
            with self.subTest(map_name=map_name):
                self.log.unlink(missing_ok=True)

                out = self.run_tool(b"1\n" + map_name + b"\n4\ny\ny\n")

                self.assertIn(b"\r\nFinished compiling " + map_name + b" into " + stem
                              + b".bsp with a full vis and light performed.\r\n\r\n", out)
                # The map compiler loads the map file: the name as typed, with ".map" if need be.
                map_path = os.fsencode(self.game) + b"\\korvadune\\maps\\" + map_file(map_name)
                q3map = self.calls("recorder")[:3]
                self.assertEqual([c["argv"][-1] for c in q3map], [map_path] * 3)
                self.assertEqual(self.bat("zelkclight.bat"),
                                 self.compile_text([b"-light"], map_name))
                quake3 = self.calls("recorder")[3]
                self.assertEqual(quake3["argv"][-2:], [b"+devmap", stem])

    def test_q3map2_is_told_the_game_folder_and_the_mod_in_every_script(self):
        # Stored with a trailing backslash, which must not stand before a closing quote.
        self.game = self.make_game_dir("Q3 100% %PATH%")
        self.store_game_dir(os.fsencode(self.game) + b"\\")
        self.programs(self.game)[0].write_bytes(Q3MAP2_BYTES)
        game = os.fsencode(self.game)
        told = [b"-fs_basepath", game, b"-fs_game", b"korvadune"]
        # Its own switches: -meta at the BSP stage, -super 2 for id's -extra.
        bsp = ("zelkcbsp.bat", [b"-meta"])
        scripts = {
            1: [bsp],
            2: [bsp, ("zelkcfastvis.bat", [b"-vis", b"-fast"])],
            3: [bsp, ("zelkcvis.bat", [b"-vis"])],
            4: [bsp, ("zelkcvis.bat", [b"-vis"]), ("zelkclight.bat", [b"-light"])],
            5: [bsp, ("zelkcvis.bat", [b"-vis"]), ("zelkclight.bat", [b"-light", b"-super", b"2"])],
        }
        q3map = game + b"/tools/q3map.exe"
        map_path = game + b"\\korvadune\\maps\\mymap.map"
        for preset, written in scripts.items():
            with self.subTest(preset=preset):
                self.log.unlink(missing_ok=True)

                out = self.run_tool(b"1\nmymap\n%d\nn\ny\n" % preset)

                self.assertIn(crlf(harness.finished(preset, "mymap")), out)
                self.assertEqual([c["argv"] for c in self.calls("recorder")],
                                 [[q3map, *told, *switches, map_path] for _, switches in written])
                for name, switches in written:
                    expected = self.compile_text(switches, lead=b"" if name == "zelkcbsp.bat" else b" ",
                                                 told=told).replace(b"%", b"%%")
                    self.assertEqual(self.bat(name), expected)

    def test_q3map2_at_a_drive_root_is_told_the_root_itself(self):
        # Names in the working folder, as in the test below: the bytes the tool reads, and the
        # program that the stand-in runs.
        (self.work / "C:\\tools\\q3map.exe").write_bytes(Q3MAP2_BYTES)
        (self.work / "C:" / "tools").mkdir(parents=True)
        shutil.copy(RECORDER, self.work / "C:" / "tools" / "q3map.exe")
        self.store_game_dir(b"C:\\")

        self.run_tool(b"1\nmymap\n1\nn\ny\n")

        # Doubled before the closing quote, the backslash reaches the program single.
        self.assertEqual(self.bat("zelkcbsp.bat"),
                         b'"C:\\tools\\q3map.exe" "-fs_basepath" "C:\\\\" "-fs_game" "korvadune" '
                         b'"-meta" "C:\\korvadune\\maps\\mymap.map"')
        self.assertEqual([c["argv"][1:] for c in self.calls("recorder")],
                         [[b"-fs_basepath", b"C:\\", b"-fs_game", b"korvadune", b"-meta",
                           b"C:\\korvadune\\maps\\mymap.map"]])

    def test_a_failed_stage_of_ids_compiler_says_where_it_looks_for_the_game(self):
        # Windows paths, here names in the working folder: the file the tool looks at for the
        # compiler, and the compiler that the stand-in interpreter runs with "/" for "\\".
        def put_compiler(directory, map_name, data):
            for old in self.work.glob("C:*"):
                shutil.rmtree(old) if old.is_dir() else old.unlink()
            (self.work / (directory + "\\korvadune\\maps\\" + map_name + ".map")).write_bytes(b"")
            if data is None:
                return
            (self.work / (directory + "\\tools\\q3map.exe")).write_bytes(data)
            program = self.work / directory.replace("\\", "/") / "tools" / "q3map.exe"
            program.parent.mkdir(parents=True)
            shutil.copy(RECORDER, program)

        cases = [
            # stored directory, map, the compiler's bytes (None: missing), what follows the stop line
            ("C:\\Games\\Q3A\\", "box", b"", texts.quake_rule("C:\\Games\\Q3A")),
            # The game's folder is right; the map's name comes last.
            ("C:\\Games\\Quake III Arena", "quakepool", b"", texts.QUAKE_IN_MAP_NAME),
            ("C:\\Games\\Q3A", "quakepool", b"", texts.QUAKE_IN_MAP_NAME),
            ("C:\\Games\\Quake III Arena", "box", b"", ""),
            # q3map2 is told the directory; a missing compiler has its own line.
            ("C:\\Games\\Q3A", "box", Q3MAP2_BYTES, ""),
            ("C:\\Games\\Q3A", "box", None,
             texts.no_compiler_at("C:\\Games\\Q3A\\tools\\q3map.exe", "C:\\Games\\Q3A")),
        ]
        for directory, map_name, compiler, told in cases:
            with self.subTest(directory=directory, map_name=map_name, compiler=compiler):
                put_compiler(directory.rstrip("\\"), map_name, compiler)
                self.store_game_dir(directory.encode())

                out = self.run_tool(b"1\n%s\n3\nn\ny\n" % map_name.encode(), status=1,
                                    ending="zelkcbsp.bat exit 1")

                self.assertTrue(out.endswith(
                    b"\r\nCompiling " + map_name.encode() + b" stopped: zelkcbsp.bat ended with exit"
                    b" code 1.\r\n" + crlf(told) + b"\r\n" + RUN_QUESTION + QUIT_QUESTION), out)
        # A relative directory cannot be judged: here, the game folder by its name from its parent.
        (self.root / "zelkdir.dat").write_bytes(os.fsencode(self.game.name).replace(b" ", b"*"))
        self.hold_map(self.game, "box.map")
        out = self.run_tool(b"1\nbox\n3\nn\ny\n", status=1, ending="zelkcbsp.bat exit 1",
                            cwd=self.root)
        self.assertTrue(out.endswith(b" stopped: zelkcbsp.bat ended with exit code 1.\r\n\r\n"
                                     + RUN_QUESTION + QUIT_QUESTION), out)

    def test_a_failed_stage_says_once_when_the_map_is_missing_or_its_name_cannot_be_lit(self):
        game = os.fsdecode(self.game)
        maps = game + "\\korvadune\\maps\\"
        cases = [
            # map name, whether its file is there, the failing script, what follows the stop line
            ("box", False, "zelkcbsp.bat", texts.no_map_at(maps + "box.map", game)),
            ("box", False, "zelkclight.bat", texts.no_map_at(maps + "box.map", game)),
            ("arena_v1.2", True, "zelkclight.bat",
             texts.dot_in_name("arena_v1.2.map", "arena_v1_2.map")),
            ("ctf.1.MAP", True, "zelkclight.bat", texts.dot_in_name("ctf.1.MAP", "ctf_1.MAP")),
            # Vis opens the BSP by its whole name; a dot in a folder typed before the name does
            # not count.
            ("arena_v1.2", True, "zelkcvis.bat", ""),
            ("old.maps\\box", True, "zelkclight.bat", ""),
        ]
        for map_name, there, script, told in cases:
            with self.subTest(map_name=map_name, script=script):
                file_name = map_name if map_name.endswith(".MAP") else map_name + ".map"
                self.put("file" if there else "nothing", self.map_looked_up(self.game, file_name))

                out = self.run_tool(b"1\n%s\n4\nn\ny\n" % map_name.encode(), status=1,
                                    ending=script + " exit 1")

                self.assertTrue(out.endswith(
                    b"[recorder: q3map.exe]\r\n\r\nCompiling " + map_name.encode() + b" stopped: "
                    + script.encode() + b" ended with exit code 1.\r\n" + crlf(told) + b"\r\n"
                    + RUN_QUESTION + QUIT_QUESTION), out)

    def test_a_folder_named_like_the_leak_file_is_no_leak(self):
        (self.root / (self.game.name + "\\korvadune\\maps\\mymap.lin")).mkdir()

        out = self.run_tool(b"1\nmymap\n4\nn\ny\n")

        self.assertEqual(self.script_names(), [b"zelkcbsp.bat", b"zelkcvis.bat", b"zelkclight.bat"])
        self.assertTrue(out.endswith(COMPLETION_4 + RUN_QUESTION + QUIT_QUESTION), out)

    def test_double_quote_refuses_both_steps(self):
        # A quote reaches the directory only by a hand-edited file, which has no map compiler.
        quoted = os.fsencode(self.game) + b'" & echo broken & "'
        cases = [
            # stored directory, map name, what comes before the first menu
            (quoted, b"mymap", crlf(texts.no_compiler_note(os.fsdecode(quoted)))),
            (os.fsencode(self.game), b'my"map', b""),
        ]
        for directory, map_name, note in cases:
            with self.subTest(directory=directory, map_name=map_name):
                self.store_game_dir(directory)

                out = self.run_tool(b"1\n" + map_name + b"\n4\ny\ny\n", status=1)

                self.assertEqual(
                    out,
                    note + ACTION_MENU + MAP_PROMPT + COMPILE_MENU + CANNOT_COMPILE + RUN_QUESTION
                    + CANNOT_RUN + QUIT_QUESTION,
                )
                self.assertEqual(list(self.work.glob("*.bat")), [])
                self.assertEqual(self.calls(), [])


class InterruptTest(ScriptsFixture):
    """Ctrl+C typed at the tool's terminal while the stand-in interpreter waits in a script."""

    WAITING = b"[stand-in cmd] waiting\r\n"

    def start(self, ending=None):
        def quiet():
            # Raw output, so that the screen holds the bytes as written; no core from Ctrl+\.
            attributes = termios.tcgetattr(1)
            attributes[1] &= ~termios.OPOST
            termios.tcsetattr(1, termios.TCSANOW, attributes)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        return Terminal(self, self.work, self.environment(ending=ending), preexec_fn=quiet)

    def test_ctrl_c_during_a_compile_stops_the_preset_and_the_session_goes_on(self):
        for key in (b"\x03", b"\x1c"):  # Ctrl+C, Ctrl+\\
            with self.subTest(key=key):
                self.log.unlink(missing_ok=True)
                terminal = self.start(ending="zelkcvis.bat wait")
                terminal.answer([(b"Which num?: ", b"1\n"), (b"compile: ", b"mymap\n"),
                                 (b"Which num?: ", b"4\n"), (self.WAITING, key)])
                # The interpreter could only end by the key; the tool lives on to ask.
                terminal.wait_for(
                    b"\r\nCompiling mymap stopped: zelkcvis.bat was interrupted.\r\n\r\n"
                    + crlf(harness.RUN_QUESTION))
                terminal.answer([(b"", b"n\n"), (crlf(harness.QUIT_QUESTION), b"y\n")])
                self.assertEqual(terminal.status(), 1)
                self.assertEqual(self.script_names(), [b"zelkcbsp.bat", b"zelkcvis.bat"])
                self.assertNotIn(b"Finished", terminal.screen)

    def test_ctrl_c_during_the_game_only_ends_the_game(self):
        terminal = self.start(ending="runmap.bat wait")
        terminal.answer([(b"Which num?: ", b"1\n"), (b"compile: ", b"mymap\n"),
                         (b"Which num?: ", b"1\n"), (b"(y/n): ", b"y\n"), (self.WAITING, b"\x03")])
        terminal.wait_for(crlf(harness.QUIT_QUESTION))
        after_key = terminal.screen[terminal.screen.rindex(self.WAITING) + len(self.WAITING):]
        self.assertEqual(after_key, b"^C" + crlf(harness.QUIT_QUESTION))
        # The key noted in the game is no key for the next compile.
        terminal.answer([(b"", b"n\n"), (b"compile: ", b"other\n"), (b"Which num?: ", b"1\n")])
        terminal.wait_for(crlf(harness.finished(1, "other") + harness.RUN_QUESTION))
        terminal.answer([(b"", b"n\n"), (crlf(harness.QUIT_QUESTION), b"y\n")])
        self.assertEqual(terminal.status(), 0)

    def test_ctrl_c_at_a_prompt_ends_the_tool(self):
        # After a compile and a game: neither step leaves the key caught.
        terminal = self.start()
        terminal.answer([(b"Which num?: ", b"1\n"), (b"compile: ", b"mymap\n"),
                         (b"Which num?: ", b"1\n"), (b"(y/n): ", b"y\n"),
                         (crlf(harness.QUIT_QUESTION), b"\x03")])
        self.assertEqual(terminal.status(), -signal.SIGINT)


if __name__ == "__main__":
    unittest.main()
