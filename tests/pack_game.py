"""A game folder laid out for --pack, for the Linux and the Wine runs alike: a small map built from
bytes, and the files it uses loose, in the game's packs, and in none; an earlier release of the
map and a pack that is no zip beside the game's own packs."""

import io
import os
import struct
import time
import zipfile

# An even number of seconds: a zip keeps times to two seconds.
FILE_TIME = 1_600_000_000
# Long before FILE_TIME, for an .aas older than its .bsp.
LONG_AGO = 1_000_000_000


def _record(name, size):
    return name.encode().ljust(size, b"\0")


def bsp_bytes(shaders, surfaces, fogs, entities):
    """An IBSP version 46 map: `surfaces` are the shader indexes of its draw surfaces, `fogs`
    the shader names of its fogs, the other lumps empty."""
    lumps = [b""] * 17
    lumps[0] = entities.encode() + b"\0"
    lumps[1] = b"".join(_record(name, 64) + struct.pack("<ii", 0, 1) for name in shaders)
    lumps[12] = b"".join(_record(name, 64) + struct.pack("<ii", 0, -1) for name in fogs)
    lumps[13] = b"".join(struct.pack("<i", index).ljust(104, b"\0") for index in surfaces)
    out = b"IBSP" + struct.pack("<i", 46)
    offset = 8 + 17 * 8
    for lump in lumps:
        out += struct.pack("<ii", offset, len(lump))
        offset += len(lump)
    return out + b"".join(lumps)


BOX_BSP = bsp_bytes(
    shaders=["textures/box/Wall", "textures/box/floor", "textures/box/sky", "textures/box/lava",
             "textures/base_wall/metal", "textures/box/Trim", "noshader",
             # On brush sides only: the game never draws it.
             "textures/common/caulk"],
    surfaces=[0, 1, 0, 2, 3, 4, 5, 6, 1],
    fogs=["textures/box/fog"],
    entities='{ "classname" "worldspawn" "music" "music/box_intro.wav music/box_loop.wav" }\n'
             '{ "classname" "target_speaker" "noise" "sound/box/hum.wav" }\n'
             '{ "classname" "func_door" "noise" "*falling1.wav" }\n'
             '{ "classname" "target_speaker" "noise" "sound/world/wind.wav" }\n'
             '{ "classname" "target_speaker" "noise" "sound/box/click.wav" }\n')

BOX_SHADER = b"""// box's own shaders
textures/box/wall
{
\tqer_editorImage textures/box/editor.tga
\tq3map_lightimage textures/box/editor.tga
\t{
\t\tmap $lightmap
\t}
\t{
\t\tmap textures/box/wall.tga
\t\tblendFunc GL_DST_COLOR GL_ZERO
\t}
}

textures/box/sky
{
\tskyParms env/boxsky 512 -
\tsurfaceparm sky
}

textures/box/lava
{
\t{
\t\tanimMap 5 textures/box/lava1.tga textures/box/lava2.tga textures/box/lava3.tga
\t}
}
"""

# Loose files of korvadune: packed, the game path in the case it has on disk.
LOOSE = {
    "maps/box.bsp": BOX_BSP,
    "maps/box.aas": b"aas of box\n",
    "levelshots/box.jpg": b"\xff\xd8 levelshot",
    "scripts/box.arena": b'{\nmap "box"\nlongname "Box"\n}\n',
    "scripts/box.shader": BOX_SHADER,
    # Deflated: a pack holds it in far fewer bytes.
    "textures/box/wall.tga": bytes(4000) + b"wall",
    "textures/box/lava1.tga": b"lava one",
    "textures/box/trim.TGA": b"trim",
    "textures/box/fogimg.tga": b"fog image",
    "env/boxsky_rt.tga": b"rt", "env/boxsky_bk.tga": b"bk", "env/boxsky_lf.tga": b"lf",
    "env/boxsky_ft.tga": b"ft", "env/boxsky_dn.tga": b"dn",
    # Where no .tga is, the .jpg.
    "env/boxsky_up.jpg": b"up",
    "music/box_intro.wav": b"intro", "music/box_loop.wav": b"loop",
    # Used by nothing the game draws or loads.
    "textures/common/caulk.tga": b"caulk",
    "textures/box/editor.tga": b"editor image",
    "maps/other.bsp": b"another map",
}
# Loose files of baseq3: packed too, as the game finds them there.
BASE_LOOSE = {
    "sound/box/click.wav": b"click",
    # A later definition of a shader that korvadune defines first.
    "scripts/base.shader": b"textures/box/wall\n{\n{\nmap textures/box/wrong.tga\n}\n}\n",
}
# The game's and the mod's packs: what players have. The last by name, without regard to case,
# is searched first.
PACKS = {
    "korvadune/Pak1.pk3": {"textures/box/lava2.tga": b"lava two"},
    "korvadune/pak0.pk3": {
        "textures/box/lava2.tga": b"lava two, shadowed",
        "textures/box/lava3.tga": b"lava three",
        "scripts/fogs.shader": b"textures/box/fog\n{\nfogparms ( 1 0 0 ) 512\n"
                               b"{\nmap textures/box/fogimg.tga\n}\n}\n",
        # Loose comes first.
        "textures/box/wall.tga": b"wall as shipped",
    },
    "baseq3/pak0.pk3": {
        "textures/base_wall/metal.jpg": b"metal",
        "sound/world/wind.wav": b"wind",
    },
    # An earlier release of box: not searched, or the floor would count as shipped.
    "korvadune/box.pk3": {"maps/box.bsp": b"box, as released", "textures/box/floor.tga": b"floor"},
}

# What the pack holds, in its order.
ENTRIES = [
    "maps/box.bsp", "maps/box.aas", "levelshots/box.jpg", "scripts/box.arena",
    "env/boxsky_bk.tga", "env/boxsky_dn.tga", "env/boxsky_ft.tga", "env/boxsky_lf.tga",
    "env/boxsky_rt.tga", "env/boxsky_up.jpg",
    "music/box_intro.wav", "music/box_loop.wav",
    "scripts/box.shader",
    "sound/box/click.wav",
    "textures/box/fogimg.tga", "textures/box/lava1.tga", "textures/box/trim.TGA",
    "textures/box/wall.tga",
]

LEFT_OUT = ("Left out, since players have them: 1 file in korvadune\\Pak1.pk3, "
            "2 in korvadune\\pak0.pk3, 2 in baseq3\\pak0.pk3.\n")
PACK_NOTES = ("Note: korvadune\\broken.pk3 could not be read as a pack, so no file in it was "
              "counted.\n"
              "Note: korvadune\\box.pk3 holds box.bsp, so it is taken for an earlier release of "
              "this map and not searched.\n")
MISSING = ("Missing, in no folder or pack of the game:\n"
           "  textures/box/floor (the shader textures/box/floor, as .tga or .jpg)\n"
           "  sound/box/hum.wav (the noise of entity 1)\n")


def report(entries=ENTRIES, missing=True, notes=PACK_NOTES, size=0):
    """What --pack prints for box, as printed."""
    text = "Packing box into box.pk3:\n" + "".join("  %s\n" % e for e in entries) + LEFT_OUT
    if missing:
        return (text + MISSING + notes + "box.pk3 is written without 2 files the map uses: "
                "players will not see or hear them.\n")
    return text + notes + "Packed box into box.pk3: %d files, %d bytes.\n" % (len(entries), size)


def zip_bytes(files):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in files.items():
            archive.writestr(name, data)
    return out.getvalue()


def _write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)
    os.utime(path, (FILE_TIME, FILE_TIME))


def make_game(game):
    """Lays the game out in the folder `game` (a Path); the map file is korvadune/maps/box.map."""
    _write(game / "korvadune" / "maps" / "box.map", b"{\n}\n")
    for path, data in LOOSE.items():
        _write(game / "korvadune" / path, data)
    for path, data in BASE_LOOSE.items():
        _write(game / "baseq3" / path, data)
    for path, files in PACKS.items():
        _write(game / path, zip_bytes(files))
    _write(game / "korvadune" / "broken.pk3", b"PK\3\4 not a zip at all" * 10)


def read_pack(path):
    """The pack's entries: (name, contents, compression, date_time) in its order; checks its
    CRCs on the way."""
    with zipfile.ZipFile(path) as archive:
        bad = archive.testzip()
        assert bad is None, "CRC of %s does not hold" % bad
        return [(info.filename, archive.read(info), info.compress_type, info.date_time)
                for info in archive.infolist()]


def expected_contents():
    return [LOOSE.get(name, BASE_LOOSE.get(name)) for name in ENTRIES]


def local_zip_time(seconds):
    return tuple(time.localtime(seconds)[:6])
