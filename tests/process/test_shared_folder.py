"""Two runs of the tool in one maps folder: a compile or a game of one run holds its scripts, and
the other run neither writes nor runs them meanwhile."""

import os
import select
import signal
import subprocess

import dialogue_texts as texts
from dialogue_texts import crlf
from test_scripts import EXE, ScriptsFixture

WAITING = b"[stand-in cmd] waiting\r\n"
# A hang guard only: the first run reaches its wait at once.
GUARD_SECONDS = 60


def in_use(map_name, script):
    return crlf("\nCompiling %s stopped: %s is in use by another compile in this folder; compile "
                "again when it has ended.\n\n" % (map_name, script))


RUNMAP_IN_USE = crlf("Cannot run the map: runmap.bat is in use by a game started from this "
                     "folder; quit that game first.\n")


class SharedFolderTest(ScriptsFixture):
    def setUp(self):
        super().setUp()
        self.go = self.root / "go"

    def start_waiting(self, typed, script):
        """Starts a run whose interpreter waits in `script` until the test lets it end; returns
        once it waits there."""
        run = subprocess.Popen([EXE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, cwd=self.work, start_new_session=True,
                               env=self.environment(ending="%s until %s" % (script, self.go)))
        self.addCleanup(self.end_group, run)
        run.stdin.write(typed)
        run.stdin.close()
        run.stdin = None  # all typed: communicate has nothing more to send
        shown = b""
        while WAITING not in shown:
            ready, _, _ = select.select([run.stdout], [], [], GUARD_SECONDS)
            self.assertTrue(ready, "the first run never reached its wait")
            piece = os.read(run.stdout.fileno(), 4096)
            self.assertTrue(piece, "the first run ended before its wait: %r" % shown)
            shown += piece
        return run, shown

    def end_group(self, run):
        """The first run's interpreter outlives a killed tool; its whole session goes."""
        self.go.touch()
        try:
            os.killpg(run.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        run.wait()
        run.stdout.close()
        run.stderr.close()

    def let_end(self, run):
        self.go.touch()
        out, err = run.communicate(timeout=GUARD_SECONDS)
        return out, err

    def scripts(self):
        return {p.name: p.read_bytes() for p in self.work.glob("*.bat")}

    def light_maps(self):
        return [c["argv"][-1] for c in self.calls("recorder") if b"-light" in c["argv"]]

    def test_a_compile_holds_each_script_until_its_stage_has_ended(self):
        self.hold_map(self.game, "box.map")
        first, _ = self.start_waiting(b"1\nmymap\n4\nn\ny\n", "zelkcvis.bat")
        written = self.scripts()

        # Presets 3 to 5 need the vis script, which the first run's vis stage holds.
        for preset in (3, 4, 5):
            out = self.run_tool(b"1\nbox\n%d\nn\ny\n" % preset, status=1)
            self.assertIn(crlf(texts.SELECTED[preset]) + in_use("box", "zelkcvis.bat"), out)
            self.assertEqual(self.scripts(), written)
        self.assertEqual(self.light_maps(), [])
        # The BSP stage has ended and the fast vis script is no script of preset 4.
        for preset in (1, 2):
            out = self.run_tool(b"1\nbox\n%d\nn\ny\n" % preset)
            self.assertIn(crlf(texts.finished(preset, "box")), out)

        out, err = self.let_end(first)
        self.assertEqual((first.returncode, err), (0, b""))
        self.assertIn(crlf(texts.finished(4, "mymap")), out)
        # Its light stage lit its own map.
        self.assertEqual(self.light_maps(),
                         [os.fsencode(self.game) + b"\\korvadune\\maps\\mymap.map"])

    def test_a_compile_holds_its_map_against_another_runs_compile_of_it(self):
        first, _ = self.start_waiting(b"1\nmymap\n4\nn\ny\n", "zelkcvis.bat")
        written = self.scripts()

        # Even a preset whose scripts are free would rewrite the .bsp under the first run's vis.
        out = self.run_tool(b"1\nmymap\n1\nn\ny\n", status=1)
        self.assertIn(crlf(texts.SELECTED[1] + "\nCompiling mymap stopped: mymap.map is being "
                           "compiled by another run of the tool; compile again when it has "
                           "ended.\n\n"), out)
        self.assertEqual(self.scripts(), written)

        out, _ = self.let_end(first)
        self.assertIn(crlf(texts.finished(4, "mymap")), out)
        # Free once the first run's compile has ended.
        out = self.run_tool(b"1\nmymap\n1\nn\ny\n")
        self.assertIn(crlf(texts.finished(1, "mymap")), out)

    def test_a_game_holds_runmap_until_it_has_ended(self):
        first, _ = self.start_waiting(b"1\nmymap\n1\ny\ny\n", "runmap.bat")
        written = self.scripts()["runmap.bat"]

        out = self.run_tool(b"1\nbox\n1\ny\ny\n")
        self.assertIn(crlf(texts.RUN_QUESTION + "\n") + RUNMAP_IN_USE + crlf(texts.QUIT_QUESTION),
                      out)
        self.assertEqual(self.scripts()["runmap.bat"], written)

        self.let_end(first)
        self.assertEqual(first.returncode, 0)
        # Once the game has ended, another launch writes and runs it.
        self.run_tool(b"1\nbox\n1\ny\ny\n")
        self.assertTrue(self.scripts()["runmap.bat"].endswith(b'+devmap "box"'))

    def test_a_killed_run_holds_nothing(self):
        first, _ = self.start_waiting(b"1\nmymap\n4\nn\ny\n", "zelkcvis.bat")
        first.kill()
        first.wait()

        # Its interpreter still waits, but the scripts are free with the tool gone.
        self.hold_map(self.game, "box.map")
        out = self.run_tool(b"1\nbox\n4\nn\ny\n")
        self.assertIn(crlf(texts.finished(4, "box")), out)
        self.assertEqual(self.light_maps(),
                         [os.fsencode(self.game) + b"\\korvadune\\maps\\box.map"])
