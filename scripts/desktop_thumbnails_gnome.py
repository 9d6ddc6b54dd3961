# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Asks GNOME's thumbnail factory, the way Nautilus calls it, for thumbnails of
# every file of PICTURE-DIR at the normal, large and x-large sizes, and prints
# one line per file and size: FLAVOUR PIXELS CACHE-FILE NAME TYPE (blanks in
# NAME as _). Run by scripts/test-desktop-thumbnails, with XDG_CACHE_HOME set.
#   python3 scripts/desktop_thumbnails_gnome.py PICTURE-DIR
import hashlib, os, sys
import gi
gi.require_version("GnomeDesktop", "3.0")
from gi.repository import Gio, GnomeDesktop
Size = GnomeDesktop.DesktopThumbnailSize
cache = os.environ["XDG_CACHE_HOME"]
for flavour, size, pixels in (("normal", Size.NORMAL, 128), ("large", Size.LARGE, 256), ("x-large", Size.XLARGE, 512)):
    factory = GnomeDesktop.DesktopThumbnailFactory.new(size)
    for name in sorted(os.listdir(sys.argv[1])):
        f = Gio.File.new_for_path(os.path.join(sys.argv[1], name))
        info = f.query_info("standard::content-type,time::modified", Gio.FileQueryInfoFlags.NONE, None)
        uri, mime = f.get_uri(), info.get_content_type()
        mtime = info.get_attribute_uint64("time::modified")
        if factory.can_thumbnail(uri, mime, mtime):
            try:
                pixbuf = factory.generate_thumbnail(uri, mime, None)
                factory.save_thumbnail(pixbuf, uri, mtime, None)
            except Exception as e:
                print("gnome: %s: %s" % (name, e), file=sys.stderr)
        else:
            print("gnome: %s: no thumbnailer for %s" % (name, mime), file=sys.stderr)
        path = os.path.join(cache, "thumbnails", flavour, hashlib.md5(uri.encode()).hexdigest() + ".png")
        print(flavour, pixels, path, name.replace(" ", "_"), mime)
