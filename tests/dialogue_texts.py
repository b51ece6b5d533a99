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


def stem(map_name):
    """The map file less its ".map": the name less a ".map" it ends in (any case), else the name."""
    return map_name[:-4] if map_name.lower().endswith(".map") else map_name


def finished(preset, map_name):
    """The completion message of a preset; preset 1's names the map once, the others name the
    .bsp that the map compiler writes."""
    if preset == 1:
        return "Finished compiling %s into .bsp format.\n\n" % map_name
    return "\nFinished compiling %s into %s%s" % (map_name, stem(map_name),
                                                  _FINISHED_TAILS[preset])


def not_stored(reason):
    """After a dialogue whose directory could not be stored, with the system's reason."""
    return "The directory could not be stored in zelkdir.dat: %s.\n" % reason


# After a dialogue whose typed line is empty once its quotes are gone, and before the first menu
# of a later run whose settings file holds no directory.
NO_DIRECTORY = "Note: no Quake III Arena directory is set; choose 2 to enter it.\n"


def no_compiler_note(directory):
    """After a dialogue whose typed directory has no tools\\q3map.exe."""
    return ("Note: there is no tools\\q3map.exe in %s; if that is not your Quake III Arena "
            "directory, choose 2 to change it.\n" % directory)


def relative_note(directory):
    """After a dialogue, or before a later run's first menu, whose directory is no full path."""
    return ("Note: %s is not a full path: the compile would find it from here, but the game starts "
            "two folders up, where it names another folder; choose 2 to type the full path, such "
            "as C:\\Games\\Quake III Arena.\n" % directory)


def _change_it(game_dir):
    if not game_dir:
        return ("; no Quake III Arena directory is set: start the tool again and choose 2 to "
                "enter it.\n")
    return ("; if %s is not your Quake III Arena directory, start the tool again and choose 2 to "
            "change it.\n" % game_dir)


def no_compiler_at(path, game_dir):
    """After a compile stage that ended with an exit code, when there is no map compiler."""
    return "There is no map compiler at " + path + _change_it(game_dir)


def quake_rule(folder):
    """After a stage of a map compiler that finds the game by the last "quake" in the map's path,
    when that is not in the name of the game's folder."""
    return ('The map compiler finds the Quake III Arena directory by the last "quake" in the '
            "map's path, so it must be in the name of %s itself: give that folder a name with "
            '"quake" in it, and the map a name without.\n' % folder)


def no_map_at(path, folder):
    """After a compile stage that ended with an exit code, when the map file is not there."""
    return ("There is no map at %s; the map must be in the korvadune\\maps folder of %s, typed by "
            "its name alone.\n" % (path, folder))


def dot_in_name(name, renamed):
    """After the light stage ended with an exit code, for a map whose own name holds a dot."""
    return ("The map compiler cannot light a map whose name holds a dot: rename %s to %s and "
            "compile it again.\n" % (name, renamed))


QUAKE_IN_MAP_NAME = ('The map compiler finds the Quake III Arena directory by the last "quake" in '
                     "the map's path, and the map's name holds one: give the map a name without "
                     '"quake".\n')


def no_game_at(path, game_dir):
    """After runmap.bat ended with an exit code, when there is no game."""
    return "The map did not run: there is no game at " + path + _change_it(game_dir)


def game_by_another_name(path):
    """After runmap.bat ended with an exit code, when there is no game but the map compiler is
    there: the directory is right, the game goes by another name."""
    return ("The map did not run: there is no game at %s. The tool starts the game by that name: "
            "if yours has another, such as ioquake3.x86_64.exe or quake3e.x64.exe, copy it as "
            "quake3.exe.\n" % path)


def earlier_bsp(map_name, bsp):
    """At a yes to the run question after a compile that did not complete, when the .bsp of an
    earlier one is there."""
    return ("Note: this compile of %s did not complete, so the game starts on the %s of an earlier "
            "one.\n" % (map_name, bsp))


def bsp_it_wrote(map_name, bsp):
    """At a yes to the run question after a compile that did not complete, when a stage of that
    compile wrote the .bsp before it stopped."""
    return ("Note: this compile of %s did not complete, so the game starts on the %s it wrote before "
            "it stopped.\n" % (map_name, bsp))


def bsp_elsewhere(bsp, where):
    """At a yes to the run question after a compile that did not complete, when the maps folder
    has no .bsp but the game finds one further along its search."""
    return "Note: there is no %s in korvadune\\maps, so the game starts on the one in %s.\n" % (
        bsp, where)


def made_aas(aas):
    """Under the completion of a final compile whose bot stage made the .aas."""
    return "Made %s, the file that bots find their way by.\n" % aas


def stale_aas(aas, bsp, stem, tools=None):
    """Under the completion of a compile without a bot stage, when the .aas is older than the
    .bsp; `tools` is the folder to put the bot area compiler in, where the game has none."""
    start = "Note: %s is older than %s, so bots cannot play %s; " % (aas, bsp, stem)
    if tools is None:
        return start + "preset 4 or 5 makes it anew.\n"
    return start + ("put bspc.exe, the bot area compiler, in %s and compile with preset 4 or 5 to "
                    "make it anew.\n" % tools)


def no_bsp(bsp):
    """At a yes to the run question after a compile that did not complete, when there is no
    .bsp."""
    return "Note: there is no %s, so the game will not find the map.\n" % bsp


def unloadable_name(map_file, renamed):
    """Under the completion or stop message of a map whose name the game cannot load."""
    return ('Note: the game cannot load a map whose name holds ";" or a character outside ASCII: '
            "rename %s to %s and compile it again.\n" % (map_file, renamed))


def q3map2_only_note(tools):
    """After a dialogue, or before a later run's first menu, whose directory's tools folder holds
    q3map2.exe but no q3map.exe."""
    return ("Note: %s holds q3map2.exe but no q3map.exe, the name the compile runs: copy q3map2.exe "
            "as q3map.exe in that folder.\n" % tools)


def q3map2_beside(path):
    """After a compile stage that ended with an exit code, when there is no map compiler but
    q3map2.exe beside it."""
    return "There is no map compiler at %s, but q3map2.exe is beside it: copy it as q3map.exe.\n" % path


# What the tool prints in place of the dialogue when it is given arguments.
USAGE = ("Usage: vantorm-map-compiler [--preset N] [--run | --no-run] MAP\n"
         "       vantorm-map-compiler --pack [--preset N] MAP\n"
         "       vantorm-map-compiler [--help | --version]\n"
         "\n"
         "Compiles Quake III Arena maps for the Vantorm modification and starts the game\n"
         "on them. Without arguments it asks for everything in the console: start it in\n"
         "<Quake III Arena>\\korvadune\\maps, beside your .map files. Given MAP, a .map file\n"
         "in such a folder (as Explorer hands a file dropped on the tool, or an editor's\n"
         "build command), it compiles that map in the game it lies in, and asks only what\n"
         "the options leave open. It writes into the maps folder:\n"
         "  zelkdir.dat       your Quake III Arena directory (not with MAP)\n"
         "  zelkcbsp.bat      the BSP compile\n"
         "  zelkcfastvis.bat  the fast vis pass\n"
         "  zelkcvis.bat      the full vis pass\n"
         "  zelkclight.bat    the light pass\n"
         "  zelkcaas.bat      the bots' file, after a final compile with tools\\bspc.exe\n"
         "  runmap.bat        starts the game on the map\n"
         "\n"
         "  --preset N        compile with preset N, 1 to 5, without the compile menu\n"
         "  --run             start the game when the compile completed, without asking\n"
         "  --no-run          do not start the game, and do not ask\n"
         "  --pack            write MAP's .pk3 for release beside its .bsp: the map and\n"
         "                    every file of yours it uses that players lack\n"
         "  -h, --help, /?    show this text\n"
         "  --version         show the version\n"
         "\n"
         "Exit status with MAP: 0 when the compile completed, 1 when it did not, 2 when\n"
         "the command line is refused. With --pack: 0 when the pack holds every file the\n"
         "map uses, 1 when it lacks one or nothing was packed.\n")
HELP_SPELLINGS = ["--help", "-h", "/?"]


def version_line(version):
    return "vantorm-map-compiler %s\n" % version


def refusal(argument):
    return ('vantorm-map-compiler: unexpected argument "%s"; try vantorm-map-compiler --help\n'
            % argument)
