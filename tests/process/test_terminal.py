"""At a terminal every prompt is on the screen before the tool waits for its answer."""

import unittest

from harness import Terminal, ToolTestCase, tool_environment


class TerminalPrompts(ToolTestCase):

    def test_each_prompt_is_shown_before_its_answer_is_typed(self):
        self.hold_compiler("C:\\Quake3")
        terminal = Terminal(self, self.cwd, tool_environment())
        terminal.answer([
            (b"Directory: ", b"C:\\Games\\Quake III Arena\n"),
            (b"Which num?: ", b"2\n"),
            (b"Directory: ", b"C:\\Quake3\n"),
            (b"Which num?: ", b"1\n"),
            (b"compile: ", b"mymap\n"),
            (b"Which num?: ", b"0\n")])
        self.assertEqual(terminal.status(), 0)
        self.assertEqual(self.read("zelkdir.dat"), b"C:\\Quake3")

    def test_questions_wait_with_their_prompt_on_screen(self):
        self.later_run()
        terminal = Terminal(self, self.cwd, tool_environment())
        terminal.answer([
            (b"Which num?: ", b"1\n"),
            (b"compile: ", b"mymap\n"),
            (b"Which num?: ", b"1\n"),
            (b"(y/n): ", b"x\n"),
            (b"quit? (y/n): ", b"yes\n"),
        ])
        self.assertEqual(terminal.status(), 0)


if __name__ == "__main__":
    unittest.main()
