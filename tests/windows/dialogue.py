"""The tool's console texts as they reach standard output: every line feed as CR LF."""


def crlf(text):
    return text.replace("\n", "\r\n").encode("latin-1")


FIRST_RUN = crlf("\nThis is your first time running the Vantorm Map Compiler.\n"
                 "Please enter your Quake III Arena directory.\nDirectory: ")
CHANGE_DIR = crlf("Please enter your Quake III Arena directory.\nDirectory: ")
ACTION_MENU = crlf("Which action would you like to perform?\n1 - Compile a map\n"
                   "2 - Change Q3A dir\nWhich num?: ")
NOT_VALID = crlf("\nYour selection was not valid, please try again.\n")
MAP_PROMPT = crlf("\nEnter the map you wish to compile: ")
END_LINE = crlf("\n")
COMPILE_MENU = crlf("\nSelect the number for the compile you wish to perform or press \"0\" to "
                    "quit.\n0 - Quit\n1 - BSP\n2 - BSP-Fastvis\n3 - BSP-Vis\n"
                    "4 - BSP-Vis-Light (Final compile)\n5 - BSP-Vis-Light -extra\nWhich num?: ")
RUN_QUESTION = crlf("Would you like to run your map in Vantorm? (y/n): ")
QUIT_QUESTION = crlf("\nWould you like to quit? (y/n): ")

SELECTED = {
    1: crlf("\nBSP option selected...\n"),
    2: crlf("\nBSP-Fastvis option selected...\n"),
    3: crlf("\nBSP-Vis option selected...\n"),
    4: crlf("\nBSP-Vis-Light option selected...\n"),
    5: crlf("\nBSP-Vis-Light -extra option selected...\n"),
}


def finished(preset, map_name):
    tails = {
        2: ".bsp with a fastvis performed.\n\n",
        3: ".bsp with a full vis performed.\n\n",
        4: ".bsp with a full vis and light performed.\n\n",
        5: ".bsp with a full vis\nand light -extra performed.\n\n",
    }
    if preset == 1:
        return crlf(f"Finished compiling {map_name} into .bsp format.\n\n")
    return crlf(f"\nFinished compiling {map_name} into {map_name}{tails[preset]}")


def up_to_compile_menu(settings_dialogue=b""):
    """A later run's output from its start to the compile menu's prompt, map name typed."""
    return settings_dialogue + ACTION_MENU + MAP_PROMPT + END_LINE + COMPILE_MENU

CANNOT_COMPILE = crlf("\nCannot compile: a map name or Quake III Arena directory may not contain "
                      "a double quote.\n")
CANNOT_RUN = crlf("Cannot run the map: a map name or Quake III Arena directory may not contain "
                  "a double quote.\n")
