"""At a terminal every prompt is on the screen before the tool waits for its answer."""

import os
import pty
import select
import subprocess
import unittest

from harness import EXE, ToolTestCase, tool_environment

HANG_GUARD_SECONDS = 60


class Terminal(ToolTestCase):

    def start(self):
        controller, terminal = pty.openpty()
        process = subprocess.Popen([EXE], stdin=terminal, stdout=terminal, stderr=terminal,
                                   cwd=self.cwd, env=tool_environment(), start_new_session=True)
        os.close(terminal)
        self.addCleanup(os.close, controller)
        self.addCleanup(process.kill)
        return controller, process

    def wait_for(self, controller, text):
        """Reads the screen until `text` shows; the tool gets no answer before that."""
        seen = b""
        while not seen.endswith(text):
            ready, _, _ = select.select([controller], [], [], HANG_GUARD_SECONDS)
            self.assertTrue(ready, "waiting for %r, the screen shows %r" % (text, seen))
            try:
                chunk = os.read(controller, 4096)
            except OSError:  # the tool has ended and closed the terminal
                chunk = b""
            self.assertTrue(chunk, "the tool ended before showing %r: %r" % (text, seen))
            seen += chunk

    def test_each_prompt_is_shown_before_its_answer_is_typed(self):
        controller, process = self.start()
        for prompt, answer in [
                (b"Directory: ", b"C:\\Games\\Quake III Arena\n"),
                (b"Which num?: ", b"2\n"),
                (b"Directory: ", b"C:\\Quake3\n"),
                (b"Which num?: ", b"1\n"),
                (b"compile: ", b"mymap\n"),
                (b"Which num?: ", b"0\n")]:
            self.wait_for(controller, prompt)
            os.write(controller, answer)
        self.assertEqual(process.wait(timeout=HANG_GUARD_SECONDS), 0)
        self.assertEqual(self.read("zelkdir.dat"), b"C:\\Quake3")

    def test_questions_wait_with_their_prompt_on_screen(self):
        self.later_run()
        controller, process = self.start()
        for prompt, answer in [
                (b"Which num?: ", b"1\n"),
                (b"compile: ", b"mymap\n"),
                (b"Which num?: ", b"1\n"),
                (b"(y/n): ", b"x\n"),
                (b"quit? (y/n): ", b"yes\n"),
        ]:
            self.wait_for(controller, prompt)
            os.write(controller, answer)
        self.assertEqual(process.wait(timeout=HANG_GUARD_SECONDS), 0)


if __name__ == "__main__":
    unittest.main()
