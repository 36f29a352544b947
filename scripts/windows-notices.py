#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES.txt of the Windows programs: what of others nurimoko.exe and
nurimoko-render.exe contain (they are linked statically), under which licence, with every licence
text in full. The licence texts come from where the code comes from: Qt's own attribution files in
Debian's qt6-base source, libpng's source, and Debian's copyright files of the MinGW-w64 runtime and
zlib.

    python3 scripts/windows-notices.py QT_SOURCE LIBPNG_SOURCE_TARBALL > packaging/windows/THIRD-PARTY-NOTICES.txt

QT_SOURCE is the unpacked qt6-base source that scripts/windows-qt.sh builds (build-windows/qt-build/
source/qt6-base-*), LIBPNG_SOURCE_TARBALL the libpng1.6 .orig.tar.gz that scripts/test-windows.sh
fetches (build-windows/libpng-source/). Run it again when either changes.
"""
import json
import os
import re
import subprocess
import sys
import tarfile

qt, png_tarball = sys.argv[1], sys.argv[2]
qt_version = re.search(r"qt6-base-([0-9.]+)", os.path.basename(os.path.normpath(qt))).group(1)
debian_qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "qt6-base-dev"], capture_output=True,
                           text=True).stdout or "unknown"

# The parts of Qt's code of others that a static Qt Core, Qt GUI and Qt Widgets for Windows (without
# OpenGL, Vulkan, D-Bus, networking and tests) build into a program, by their attribution file. Those
# for other systems (Android, macOS, X11, WebAssembly, ARM) and left-out modules are not listed.
QT_PARTS = [
    ("src/3rdparty/freetype/qt_attribution.json", None),
    ("src/gui/painting/qt_attribution.json", None),
    ("src/3rdparty/harfbuzz-ng/qt_attribution.json", None),
    ("src/3rdparty/libpng/qt_attribution.json", None),
    ("src/3rdparty/libjpeg/qt_attribution.json", None),
    ("src/3rdparty/zlib/qt_attribution.json", None),
    ("src/3rdparty/pcre2/qt_attribution.json", None),
    ("src/3rdparty/double-conversion/qt_attribution.json", None),
    ("src/3rdparty/tinycbor/qt_attribution.json", None),
    ("src/3rdparty/md4c/qt_attribution.json", None),
    ("src/3rdparty/easing/qt_attribution.json", None),
    ("src/3rdparty/rfc6234/qt_attribution.json", None),
    ("src/3rdparty/sha3/qt_attribution.json", None),
    ("src/3rdparty/blake2/qt_attribution.json", None),
    ("src/3rdparty/md4/qt_attribution.json", "md4.cpp"),
    ("src/3rdparty/md5/qt_attribution.json", "md5.cpp"),
    ("src/3rdparty/sha1/qt_attribution.json", "sha1.cpp"),
    ("src/corelib/tools/qt_attribution.json", None),
    ("src/corelib/text/qt_attribution.json", None),
    ("src/gui/text/qt_attribution.json", None),
    ("src/3rdparty/icc/qt_attribution.json", None),
]


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().replace("\r\n", "\n").strip("\n") + "\n"


def public_domain_note(source):
    """The comment of a public-domain source file that says so, which is its only licence."""
    comments = re.findall(r"/\*(.*?)\*/", read(source), re.S)
    # Qt's own licence header of the file, where it has one, comes first.
    comment = next(c for c in comments if "QT_BEGIN_LICENSE" not in c)
    return "\n".join(re.sub(r"^\s*\* ?", "", line) for line in comment.strip("\n").split("\n")) + "\n"


out = []
w = out.append
rule = "=" * 78

w(f"""ヌリモコ for Windows: the software of others in it
{rule}

ヌリモコ is free software: you can redistribute it and/or modify it under the terms of the
GNU General Public License as published by the Free Software Foundation, either version 3 of the
License, or (at your option) any later version (LICENSE.txt beside this file). It is distributed in
the hope that it will be useful, but WITHOUT ANY WARRANTY; without even the implied warranty of
MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.

nurimoko.exe and nurimoko-render.exe stand alone: the libraries below are linked into them
(statically). Each keeps its own licence; every licence text follows in full in part 2.


1. What is in the programs
{rule}

Qt {qt_version} (Qt Base: Qt Core, Qt GUI, Qt Widgets, the Windows platform plugin and style, the image
format plugins), in nurimoko.exe
    Copyright (C) The Qt Company Ltd. and other contributors.
    Used under the GNU Lesser General Public License version 3 (text in part 2; the GNU General
    Public License version 3 that it builds on is LICENSE.txt).
    Built from Debian's source package qt6-base {debian_qt} with two changes, both made by
    scripts/windows-qt.sh in ヌリモコ's source: the Wintab tablet code is compiled out (pen input
    comes through Windows' pointer messages), and the DirectWrite font database is offered only
    together with Direct2D. Qt's Japanese texts (qtbase_ja.qm, from Qt Translations {qt_version}, GPL-3
    with The Qt Company GPL Exception 1.0) are built into nurimoko.exe.
    Relinking with another Qt: ヌリモコ's complete source, with the scripts that build Qt and the
    program (scripts/windows-qt.sh, scripts/test-windows.sh), is free software under the GNU GPL
    and is to be had from wherever you got this program; with it nurimoko.exe can be built again
    against a changed Qt.

libpng 1.6 (PNG pictures), in both programs
    Built from Debian's libpng1.6 source package. Licence: the libpng licence (part 2).

zlib 1.2.13, in both programs
    From Debian's libz-mingw-w64. Licence: the zlib licence (part 2).

MinGW-w64 runtime and winpthreads, in both programs
    Copyright (C) the mingw-w64 project and others. Licences: Zope Public License 2.1 (runtime),
    MIT (winpthreads), BSD 3-clause (winpthreads' pthread.h, Lockless Inc.) (part 2).

GCC runtime libraries (libstdc++, libgcc), in both programs
    GNU GPL version 3 with the GCC Runtime Library Exception 3.1, which puts no conditions on
    programs compiled with GCC.

The code of others that Qt carries within it, in nurimoko.exe:
""")

texts = {}  # licence text -> the names it covers, in order
order = []
for attribution, source in QT_PARTS:
    folder = os.path.dirname(os.path.join(qt, attribution))
    entries = json.loads(read(os.path.join(qt, attribution)), strict=False)
    for e in entries if isinstance(entries, list) else [entries]:
        name = e["Name"] + (f" {e['Version']}" if e.get("Version") else "")
        licence = e.get("License") or "public domain"
        w(f"    {name}: {licence}\n")
        if e.get("Copyright"):
            copyright = e["Copyright"].strip().replace("\n", "\n        ")
            w(f"        {copyright}\n")
        files = e.get("LicenseFiles") or ([e["LicenseFile"]] if e.get("LicenseFile") else [])
        bodies = [read(os.path.join(folder, f)) for f in files]
        if e.get("CopyrightFile"):
            bodies.insert(0, read(os.path.join(folder, e["CopyrightFile"])))
        if source:
            bodies = [public_domain_note(os.path.join(folder, source))]
        body = "\n".join(bodies)
        if body not in texts:
            texts[body] = []
            order.append(body)
        texts[body].append(name)

w("""
Fonts: the programs carry no fonts; they use Windows' own. The manual 「ヌリモコ」説明書.pdf
embeds the letters it uses of Noto Sans CJK JP (Copyright 2014-2021 Adobe, SIL Open Font License
1.1), as the licence allows for documents.


2. The licence texts
""")

LGPL = "/usr/share/common-licenses/LGPL-3"
w(f"\n{rule}\nQt: GNU Lesser General Public License version 3\n{rule}\n\n")
w(read(LGPL))

with tarfile.open(png_tarball) as tar:
    member = next(m for m in tar.getmembers() if re.fullmatch(r"[^/]+/LICENSE", m.name))
    png_licence = tar.extractfile(member).read().decode("utf-8").replace("\r\n", "\n").strip("\n") + "\n"
w(f"\n{rule}\nlibpng (the program's own build)\n{rule}\n\n{png_licence}")


def debian_stanza(copyright_file, files_pattern=None, licence_name=None):
    """A licence paragraph of a machine-readable Debian copyright file, as plain text."""
    text = read(copyright_file)
    if files_pattern:
        m = re.search(r"^Files: " + re.escape(files_pattern) + r"\n(?:[ \t].*\n)*(?:Copyright:.*\n(?:[ \t].*\n)*)?"
                      r"License: ([^\n]*)\n((?: .*\n)*)", text, re.M)
    else:
        m = re.search(r"^License: " + re.escape(licence_name) + r"\n((?: .*\n)+)", text, re.M)
    body = m.group(m.lastindex)
    lines = [line[1:] if line.startswith(" ") else line for line in body.split("\n")]
    return "\n".join("" if line == "." else line for line in lines).strip("\n") + "\n"


mingw = "/usr/share/doc/mingw-w64-x86-64-dev/copyright"
w(f"\n{rule}\nMinGW-w64 runtime: Zope Public License 2.1\n{rule}\n\n")
w("Copyright (c) 2009-2016 the mingw-w64 project\n\n")
w(debian_stanza(mingw, files_pattern="*"))
w(f"\n{rule}\nwinpthreads: MIT\n{rule}\n\n")
w("Copyright (c) 2011-2016 mingw-w64 project\n\n")
w(debian_stanza(mingw, licence_name="expat"))
w(f"\n{rule}\nwinpthreads' pthread.h and pthread_compat.h: BSD 3-clause\n{rule}\n\n")
w("Copyright (c) 2010 Lockless Inc.\n\n")
w(debian_stanza(mingw, files_pattern="mingw-w64-libraries/winpthreads/include/pthread.h"))

zlib = "/usr/share/doc/libz-mingw-w64/copyright"
w(f"\n{rule}\nzlib (libz-mingw-w64)\n{rule}\n\n")
w("Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler\n\n")
w(debian_stanza(zlib, licence_name="Zlib"))

for body in order:
    w(f"\n{rule}\n{', '.join(texts[body])}\n{rule}\n\n{body}")

sys.stdout.write("".join(out))
