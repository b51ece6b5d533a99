"""The tool's console texts as they reach standard output: every line feed as CR LF."""

import dialogue_texts as texts
from dialogue_texts import crlf

FIRST_RUN = crlf(texts.FIRST_RUN)
CHANGE_DIR = crlf(texts.CHANGE_DIR)
ACTION_MENU = crlf(texts.ACTION_MENU)
NOT_VALID = crlf(texts.ACTION_NOT_VALID)
MAP_PROMPT = crlf(texts.MAP_PROMPT)
END_LINE = crlf("\n")
COMPILE_MENU = crlf(texts.COMPILE_MENU)
RUN_QUESTION = crlf(texts.RUN_QUESTION)
QUIT_QUESTION = crlf(texts.QUIT_QUESTION)
CANNOT_COMPILE = crlf(texts.CANNOT_COMPILE)
CANNOT_RUN = crlf(texts.CANNOT_RUN)
SELECTED = {preset: crlf(text) for preset, text in texts.SELECTED.items()}
NO_DIRECTORY = crlf(texts.NO_DIRECTORY)


def finished(preset, map_name):
    return crlf(texts.finished(preset, map_name))


def up_to_compile_menu(settings_dialogue=b""):
    """A later run's output from its start to the compile menu's prompt, map name typed."""
    return settings_dialogue + ACTION_MENU + MAP_PROMPT + END_LINE + COMPILE_MENU
