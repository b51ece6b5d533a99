"""Runs the Windows build under a Wine prefix of the tests' own.

The prefix's C: drive holds the game directory C:\\Games\\Quake III Arena, and others, whose
q3map.exe and quake3.exe are recorders. The tool runs where its users put it, in the game
directory's korvadune\\maps, unless a session says otherwise. Each session starts from an empty
working folder, empty maps folders and an empty log of calls.

One more directory holds a stand-in for q3map2 in place of id's q3map: a recorder whose bytes
hold the text by which the tool tells them apart.

Two sessions can share the folders: one started in the background (Background), whose recorder
waits mid-stage until the test lets it go, and one run to its end meanwhile (run_tool with
`alongside`), which empties and puts nothing there.

`python3 -m wine_session up` creates the prefix and installs the recorders; `down` stops the
prefix's wineserver so that no Wine process outlives the tests.
"""
import fcntl
import os
import pathlib
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import tty
from dataclasses import dataclass, field

from terminal_screen import TerminalScreen

GAME_DIR = r"C:\Games\Quake III Arena"
WORK_DIR = GAME_DIR + r"\korvadune\maps"
CALL_LOG = r"C:\records\calls.log"
# Made by the test when a waiting recorder may go on (see recorder_waits_on).
RECORDER_GO = r"C:\records\go"
# A game directory whose name cmd.exe would expand if the tool wrote its % signs unchanged.
PERCENT_GAME_DIR = r"C:\Games\Q3 %OS% 100%"
# A game directory with a letter outside ASCII, and its bytes as typed on the console: in the OEM
# code page, 437 here (see wine_env), which is also the console's and the one Wine's cmd.exe reads
# the scripts in (even after a chcp). In the ANSI code page, 1252, the same byte is another
# letter, so a path read as ANSI names no folder.
OEM_GAME_DIR = "C:\\Games\\Qu\u00e4ke"
OEM_GAME_DIR_BYTES = OEM_GAME_DIR.encode("cp437")
# A game directory with a dot in its name: the map compiler takes an extension off at the last dot
# of the whole path, so a map path without one of its own would be cut inside this name.
DOT_GAME_DIR = r"C:\Games\Quake III Arena 1.32"
GAME_DIRS = (GAME_DIR, PERCENT_GAME_DIR, OEM_GAME_DIR, DOT_GAME_DIR)
# Directories that lack a program of the game: in one, folders stand in place of the compiler and
# the game; the other holds the compiler but no game.
FOLDERS_GAME_DIR = r"C:\Games\Folder Programs"
NO_GAME_DIR = r"C:\Games\No Game"
# A directory whose tools\q3map.exe stands in for q3map2 (see install_q3map2), with a name that
# cmd.exe would cut at the & and expand at the % signs if the tool wrote it unchanged.
Q3MAP2_GAME_DIR = r"C:\Games\Q3map2 & %OS% 100%"
# The text by which the tool tells q3map2 from id's q3map.
Q3MAP2_MARK = b"-fs_basepath"
# A map file's content: the recorders never read it, the tool only looks whether it is there.
MAP_TEXT = b'{\r\n"classname" "worldspawn"\r\n}\r\n'

# A hang guard only; a session takes a few seconds.
SESSION_TIMEOUT = 180


def required_env(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(f"{name} is not set; run these tests through ctest")
    return value


def prefix():
    return pathlib.Path(required_env("VMC_WINEPREFIX"))


def unix_path(windows_path):
    """Where a path on the prefix's C: drive lies on this machine."""
    drive, rest = windows_path.split(":", 1)
    assert drive.upper() == "C", windows_path
    return prefix() / "drive_c" / pathlib.PureWindowsPath(rest).as_posix().lstrip("/")


def _tool(name):
    found = shutil.which(name)
    if not found:
        # Fails the test rather than skipping it: a machine set up by dev/test-windows.sh has
        # Wine, so its absence is a broken set-up.
        raise AssertionError(f"{name} not found; dev/test-windows.sh installs Wine")
    return found


def wine_env(**extra):
    env = dict(os.environ)
    # cmd.exe must come from the prefix's own COMSPEC, and no window may open.
    for name in ("COMSPEC", "DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    # The prefix's code pages follow the Unix locale; C gives ANSI 1252 and OEM 437, whichever
    # locale the machine has.
    env.update(WINEPREFIX=str(prefix()), WINEDEBUG="-all", LC_ALL="C.UTF-8",
               WINEDLLOVERRIDES="mscoree,mshtml=", **extra)
    return env


def recorder_waits_on(argument):
    """The variables that make a recorder given `argument` wait until let_recorder_go."""
    return {"VMC_RECORDER_WAIT_ON": argument, "VMC_RECORDER_GO": RECORDER_GO}


def let_recorder_go():
    unix_path(RECORDER_GO).touch()


def _wine(args, **kwargs):
    return subprocess.run([_tool("wine"), *args], env=wine_env(), timeout=SESSION_TIMEOUT,
                          stdin=subprocess.DEVNULL, capture_output=True, **kwargs)


def _joined(game_dir, path):
    return game_dir.rstrip("\\") + "\\" + path


def install_q3map2(game_dir):
    """Makes game_dir's tools\\q3map.exe a stand-in for q3map2: the recorder with the text that
    marks q3map2 appended, which a PE file carries along unread; and its maps folder."""
    unix_path(_joined(game_dir, r"tools")).mkdir(parents=True, exist_ok=True)
    unix_path(_joined(game_dir, r"korvadune\maps")).mkdir(parents=True, exist_ok=True)
    recorded = pathlib.Path(required_env("VMC_RECORDER")).read_bytes()
    unix_path(_joined(game_dir, r"tools\q3map.exe")).write_bytes(
        recorded + b"\0" + Q3MAP2_MARK + b"\0")


def up():
    if not (prefix() / "system.reg").exists():
        prefix().parent.mkdir(parents=True, exist_ok=True)
        _wine(["wineboot", "-i"], check=True)
    recorder = required_env("VMC_RECORDER")
    for game_dir in GAME_DIRS:
        tools = unix_path(game_dir + r"\tools")
        tools.mkdir(parents=True, exist_ok=True)
        # Where the map compiler leaves a leak file.
        unix_path(game_dir + r"\korvadune\maps").mkdir(parents=True, exist_ok=True)
        shutil.copyfile(recorder, tools / "q3map.exe")
        shutil.copyfile(recorder, unix_path(game_dir + r"\quake3.exe"))
    unix_path(FOLDERS_GAME_DIR + r"\tools\q3map.exe").mkdir(parents=True, exist_ok=True)
    unix_path(FOLDERS_GAME_DIR + r"\quake3.exe").mkdir(parents=True, exist_ok=True)
    unix_path(NO_GAME_DIR + r"\tools").mkdir(parents=True, exist_ok=True)
    shutil.copyfile(recorder, unix_path(NO_GAME_DIR + r"\tools\q3map.exe"))
    # Else every recorder would pass for q3map2 and be given its switches.
    if Q3MAP2_MARK in pathlib.Path(recorder).read_bytes():
        raise AssertionError(f"the recorder holds {Q3MAP2_MARK!r}")
    install_q3map2(Q3MAP2_GAME_DIR)
    # The interpreter that the tool's system() call will start.
    comspec = _wine(["cmd", "/c", "echo %COMSPEC%"], check=True).stdout.strip()
    if not comspec.lower().endswith(b"cmd.exe"):
        raise AssertionError(f"COMSPEC in the prefix is {comspec!r}, not cmd.exe")


def down():
    wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
    if os.path.exists(wineserver) and prefix().exists():
        subprocess.run([wineserver, "-k"], env=wine_env(), timeout=60, check=False)
        subprocess.run([wineserver, "-w"], env=wine_env(), timeout=60, check=False)


@dataclass
class Call:
    program: str
    cmdline: str
    cwd: str
    args: list = field(default_factory=list)


@dataclass
class Session:
    stdout: bytes
    stderr: bytes
    calls: list
    files: dict
    returncode: int

    def q3map_args(self):
        return [call.args for call in self.calls if call.program == "q3map.exe"]


def _read_calls(log):
    if not log.exists():
        return []
    calls, current = [], None
    for line in log.read_bytes().decode("latin-1").split("\n"):
        key, _, value = line.partition("=")
        if key == "program":
            current = Call(program=value, cmdline="", cwd="")
        elif key == "cmdline":
            current.cmdline = value
        elif key == "cwd":
            current.cwd = value
        elif key == "arg":
            current.args.append(value)
        elif line == "end":
            calls.append(current)
    return calls


def recorded_calls():
    """The calls that the recorders have logged since the session began."""
    return _read_calls(unix_path(CALL_LOG))


def _files(folder):
    return {p.name: p.read_bytes() for p in sorted(folder.iterdir()) if p.is_file()}


def _empty_folder(folder):
    """Creates `folder`, or deletes what it holds; the game directory around it stays."""
    folder.mkdir(parents=True, exist_ok=True)
    for entry in folder.iterdir():
        if entry.is_dir() and not entry.is_symlink():
            shutil.rmtree(entry)
        else:
            entry.unlink()


def _prepare(settings, extra_files, folders, cwd=WORK_DIR):
    """Empties the working folder, the maps folders and the log of calls, then puts the session's
    files in the working folder."""
    for game_dir in GAME_DIRS + (Q3MAP2_GAME_DIR,):
        _empty_folder(unix_path(game_dir + r"\korvadune\maps"))
    work = unix_path(cwd)
    _empty_folder(work)
    _empty_folder(unix_path(r"C:\records"))
    if settings is not None:
        (work / "zelkdir.dat").write_bytes(settings)
    for name, source in (extra_files or {}).items():
        if isinstance(source, bytes):
            (work / name).write_bytes(source)
        else:
            shutil.copyfile(source, work / name)
    for name in folders:
        (work / name).mkdir()
    return work


def _tool_command(args=(), comspec=None):
    command = [_tool("wine"), required_env("VMC_EXE"), *args]
    if comspec is not None:
        # The prefix's COMSPEC wins over one from this environment: a cmd.exe in between sets
        # it for the tool.
        assert not args
        exe = "Z:" + required_env("VMC_EXE").replace("/", "\\")
        # By its full path: a cmd.exe in the working folder must be left to the tool to find.
        # In words: Wine would quote an argument with a space, and a quoted && separates
        # nothing; it joins the words with one space each.
        command = [_tool("wine"), r"C:\windows\system32\cmd.exe", "/c", "set",
                   *f"COMSPEC={comspec}&&".split(" "), exe]
    return command


def _session(stdout, stderr, returncode, work, extra_files):
    return Session(stdout, stderr, recorded_calls(),
                   {name: data for name, data in _files(work).items()
                    if name not in (extra_files or {})}, returncode)


def run_tool(stdin, settings=None, extra_files=None, args=(), env=None, folders=(),
             comspec=None, cwd=WORK_DIR, alongside=False):
    """One session of the .exe in the folder `cwd` with `args`; stdin fed through a pipe when it
    is bytes, else an open file.

    `settings` is the content of zelkdir.dat before the run (None: a first run);
    `extra_files` maps names to paths copied into the working directory, or to the bytes
    written there (a map file beside the tool in its maps folder); `folders` names
    folders made there, in the way of a file the tool would write; `env` adds variables;
    `comspec` is the COMSPEC that the tool sees in place of the prefix's; `cwd` is a folder on
    the prefix's C: drive, made when missing. With `alongside`, a Background session runs in
    the folders: they and the log of calls stay as it has them, and nothing is put there.
    """
    if alongside:
        assert settings is None and not extra_files and not folders
        work = unix_path(cwd)
    else:
        work = _prepare(settings, extra_files, folders, cwd)
    feed = {"input": stdin} if isinstance(stdin, bytes) else {"stdin": stdin}
    run = subprocess.run(_tool_command(args, comspec), cwd=work,
                         capture_output=True, timeout=SESSION_TIMEOUT,
                         env=wine_env(VMC_RECORDER_LOG=CALL_LOG, **(env or {})), **feed)
    return _session(run.stdout, run.stderr, run.returncode, work, extra_files)


class Background(TerminalScreen):
    """A session of the .exe in the folder `cwd` on pipes, started in the background: the test
    types lines, waits for what the tool prints, does other things meanwhile, and ends it with
    finish. `screen` is its standard output as it came; the other arguments are run_tool's."""

    def __init__(self, test, settings=None, extra_files=None, env=None, cwd=WORK_DIR):
        self._work = _prepare(settings, extra_files, (), cwd)
        self._extra_files = extra_files
        output, written = os.pipe()
        # A file: nothing reads the error stream before the end, and a full pipe would block.
        self._errors = tempfile.TemporaryFile()
        test.addCleanup(self._errors.close)
        process = subprocess.Popen(_tool_command(), stdin=subprocess.PIPE, stdout=written,
                                   stderr=self._errors, cwd=self._work,
                                   env=wine_env(VMC_RECORDER_LOG=CALL_LOG, **(env or {})))
        os.close(written)
        super().__init__(test, output, process, SESSION_TIMEOUT)
        # Runs before the output is closed.
        test.addCleanup(self._end)

    def type(self, keys):
        self.process.stdin.write(keys)
        self.process.stdin.flush()

    def finish(self, keys=b""):
        """Types the last lines, ends the input and waits for the end of the tool."""
        self.type(keys)
        self.process.stdin.close()
        while True:
            ready, _, _ = select.select([self.controller], [], [], SESSION_TIMEOUT)
            self.test.assertTrue(ready, "the tool has not ended: %r" % self.drawn)
            chunk = os.read(self.controller, 4096)
            if not chunk:
                break
            self.drawn += chunk
        returncode = self.status()
        self._errors.seek(0)
        return _session(self.drawn, self._errors.read(), returncode, self._work,
                        self._extra_files)

    def _end(self):
        """After a failure: a waiting recorder goes on, and the tool reads the end of its input."""
        if self.process.poll() is not None:
            return
        let_recorder_go()
        if not self.process.stdin.closed:
            self.process.stdin.close()
        try:
            self.process.wait(timeout=SESSION_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def probe(*args):
    """What the file probe (fixtures/file_probe_win32.cpp) says, run with `args`."""
    return _wine([required_env("VMC_FILE_PROBE"), *args]).stdout


def leaving_out(stream, lines):
    """`stream` without the lines that one of the patterns `lines` matches whole, line end aside:
    lines that Wine itself adds, such as the report of a crash in one of its own processes."""
    kept = [line for line in re.findall(rb"[^\n]*\n|[^\n]+$", stream)
            if not any(re.fullmatch(pattern, line.rstrip(b"\r\n")) for pattern in lines)]
    return b"".join(kept)


# What Wine's console adds when it draws on a terminal: cursor hiding and showing, erasing to
# the line's end, and a move to the right where the text has spaces.
_DRAWING = re.compile(rb"\x1b\[(\??)([\d;]*)([A-Za-z])")


def _as_text(drawn):
    def replace(match):
        private, count, command = match.groups()
        return b" " * int(count or 1) if not private and command == b"C" else b""
    return _DRAWING.sub(replace, drawn)


class Terminal(TerminalScreen):
    """The .exe in WORK_DIR on a pseudo-terminal, with `args`, where Wine gives it a console of its
    own (with pipes it has none). The terminal is raw, so that Wine's console alone handles keys and
    line ends: Enter is typed as CR. `screen` holds what was drawn, as text. With `code_page`,
    cmd.exe sets the console's code pages with chcp first, then starts the .exe on the console.
    With `piped_input`, standard input is a pipe held open, and only the output is the terminal's.
    `extra_files` are run_tool's."""

    def __init__(self, test, settings=None, env=None, folders=(), code_page=None, args=(),
                 extra_files=None, piped_input=False):
        work = _prepare(settings, extra_files, folders)
        controller, terminal = pty.openpty()
        tty.setraw(terminal)
        # Wide and tall enough that no line of a session wraps or scrolls the drawn screen.
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 200, 250, 0, 0))
        command = [_tool("wine"), required_env("VMC_EXE")]
        if code_page is not None:
            # In words, as in _tool_command: Wine joins them with one space each.
            command = [_tool("wine"), r"C:\windows\system32\cmd.exe", "/c", "chcp",
                       str(code_page), ">nul", "&", "Z:" + command[1].replace("/", "\\")]
        stdin = subprocess.PIPE if piped_input else terminal
        process = subprocess.Popen(
            [*command, *args], stdin=stdin, stdout=terminal,
            stderr=terminal, cwd=work, start_new_session=True,
            env=wine_env(VMC_RECORDER_LOG=CALL_LOG, **(env or {})))
        os.close(terminal)
        super().__init__(test, controller, process, SESSION_TIMEOUT)
        test.addCleanup(self._end)
        if piped_input:
            test.addCleanup(process.stdin.close)

    @property
    def screen(self):
        return _as_text(self.drawn)

    def q3map_args(self):
        return [call.args for call in recorded_calls() if call.program == "q3map.exe"]

    def _end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def run_host(stdin, settings=None):
    """The same session with the build machine's executable, in a temporary folder."""
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        if settings is not None:
            (work / "zelkdir.dat").write_bytes(settings)
        # GAME_DIR holds the map compiler there too, so that a typed GAME_DIR gets no note: on
        # this machine the path is the name of a file in the working folder, backslashes and all.
        compiler = GAME_DIR + r"\tools\q3map.exe"
        (work / compiler).write_bytes(b"")
        run = subprocess.run([required_env("VMC_HOST_EXE")], cwd=work, input=stdin,
                             capture_output=True, timeout=SESSION_TIMEOUT)
        files = {name: data for name, data in _files(work).items() if name != compiler}
        return Session(run.stdout, run.stderr, [], files, run.returncode)


if __name__ == "__main__":
    {"up": up, "down": down}[sys.argv[1]]()
