"""A program on a pseudo-terminal, read as a screen: each wait reads until a text shows after
what the last wait found, and only then are keys typed."""

import os
import select


class TerminalScreen:
    """Subclasses start the program on the terminal whose controlling side is `controller`."""

    def __init__(self, test, controller, process, hang_guard_seconds):
        self.test = test
        self.controller = controller
        self.process = process
        self.hang_guard_seconds = hang_guard_seconds  # only turns a hang into a failure
        self.drawn = b""
        self._seen = 0
        test.addCleanup(os.close, controller)

    @property
    def screen(self):
        """What the program drew, as the tests read it."""
        return self.drawn

    def wait_for(self, text):
        """Reads the screen until `text` shows after what the last wait found."""
        while text not in self.screen[self._seen:]:
            ready, _, _ = select.select([self.controller], [], [], self.hang_guard_seconds)
            self.test.assertTrue(ready, "waiting for %r, the screen shows %r" % (text, self.screen))
            try:
                chunk = os.read(self.controller, 4096)
            except OSError:  # every program on the terminal has ended
                chunk = b""
            self.test.assertTrue(chunk, "ended before showing %r: %r" % (text, self.screen))
            self.drawn += chunk
        self._seen = self.screen.index(text, self._seen) + len(text)

    def type(self, keys):
        os.write(self.controller, keys)

    def answer(self, dialogue):
        """Waits for each prompt in turn and types its answer."""
        for prompt, keys in dialogue:
            self.wait_for(prompt)
            self.type(keys)

    def status(self):
        return self.process.wait(timeout=self.hang_guard_seconds)
