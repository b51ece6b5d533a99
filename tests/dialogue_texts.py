"""The tool's console texts, as printed (line feeds) and as they reach the console (CR LF)."""


def crlf(text):
    """The bytes that reach the console for a printed text."""
    return text.replace("\n", "\r\n").encode("latin-1")


ACTION_MENU = ("Which action would you like to perform?\n1 - Compile a map\n"
               "2 - Change Q3A dir\nWhich num?: ")
ACTION_NOT_VALID = "\nYour selection was not valid, please try again.\n"
FIRST_RUN = ("\nThis is your first time running the Vantorm Map Compiler.\n"
             "Please enter your Quake III Arena directory.\nDirectory: ")
CHANGE_DIR = "Please enter your Quake III Arena directory.\nDirectory: "
MAP_PROMPT = "\nEnter the map you wish to compile: "
MAP_NAME_TOO_LONG = "A map name has at most 255 characters; please enter a shorter one.\n"
COMPILE_MENU = ("\nSelect the number for the compile you wish to perform or press \"0\" to quit."
                "\n0 - Quit\n1 - BSP\n2 - BSP-Fastvis\n3 - BSP-Vis\n"
                "4 - BSP-Vis-Light (Final compile)\n5 - BSP-Vis-Light -extra\nWhich num?: ")
RUN_QUESTION = "Would you like to run your map in Vantorm? (y/n): "
RUN_NOT_VALID = "Invaild entry! Map will not run.\n"
QUIT_QUESTION = "\nWould you like to quit? (y/n): "
QUIT_NOT_VALID = "\nInvaild entry!\n"
CANNOT_COMPILE = ("\nCannot compile: a map name or Quake III Arena directory may not contain a "
                  "double quote.\n")
CANNOT_RUN = ("Cannot run the map: a map name or Quake III Arena directory may not contain a "
              "double quote.\n")

SELECTED = {
    1: "\nBSP option selected...\n",
    2: "\nBSP-Fastvis option selected...\n",
    3: "\nBSP-Vis option selected...\n",
    4: "\nBSP-Vis-Light option selected...\n",
    5: "\nBSP-Vis-Light -extra option selected...\n",
}
_FINISHED_TAILS = {
    2: ".bsp with a fastvis performed.\n\n",
    3: ".bsp with a full vis performed.\n\n",
    4: ".bsp with a full vis and light performed.\n\n",
    5: ".bsp with a full vis\nand light -extra performed.\n\n",
}


def finished(preset, map_name):
    """The completion message of a preset; preset 1's names the map once."""
    if preset == 1:
        return "Finished compiling %s into .bsp format.\n\n" % map_name
    return "\nFinished compiling %s into %s%s" % (map_name, map_name, _FINISHED_TAILS[preset])


# What the tool prints in place of the dialogue when it is given arguments.
USAGE = ("Usage: vantorm-map-compiler [--help | --version]\n"
         "\n"
         "Compiles Quake III Arena maps for the Vantorm modification and starts the game\n"
         "on them, asking for everything in the console. Start it without arguments in\n"
         "<Quake III Arena>\\korvadune\\maps, beside your .map files. It writes there:\n"
         "  zelkdir.dat       your Quake III Arena directory\n"
         "  zelkcbsp.bat      the BSP compile\n"
         "  zelkcfastvis.bat  the fast vis pass\n"
         "  zelkcvis.bat      the full vis pass\n"
         "  zelkclight.bat    the light pass\n"
         "  runmap.bat        starts the game on the map\n"
         "\n"
         "  -h, --help, /?    show this text\n"
         "  --version         show the version\n")
HELP_SPELLINGS = ["--help", "-h", "/?"]


def version_line(version):
    return "vantorm-map-compiler %s\n" % version


def refusal(argument):
    return ('vantorm-map-compiler: unexpected argument "%s"; try vantorm-map-compiler --help\n'
            % argument)
