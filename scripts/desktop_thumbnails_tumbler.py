# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Asks tumblerd over the session bus, as Thunar asks it, for thumbnails of
# every file of PICTURE-DIR at the normal, large and x-large sizes, writes
# tumblerd's process id to PID-FILE, and prints one line per file and size:
# FLAVOUR PIXELS CACHE-FILE NAME TYPE (blanks in NAME as _). Run by
# scripts/test-desktop-thumbnails on a private bus, with XDG_CACHE_HOME set.
#   python3 scripts/desktop_thumbnails_tumbler.py PICTURE-DIR PID-FILE
import hashlib, os, sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
name = "org.freedesktop.thumbnails.Thumbnailer1"
proxy = Gio.DBusProxy.new_sync(bus, Gio.DBusProxyFlags.NONE, None, name, "/org/freedesktop/thumbnails/Thumbnailer1",
                               name, None)
cache = os.environ["XDG_CACHE_HOME"]
names = sorted(os.listdir(sys.argv[1]))
files = [Gio.File.new_for_path(os.path.join(sys.argv[1], n)) for n in names]
uris = [f.get_uri() for f in files]
mimes = [f.query_info("standard::content-type", Gio.FileQueryInfoFlags.NONE, None).get_content_type() for f in files]
loop = GLib.MainLoop()
pending = set()
def on_signal(proxy, sender, signal, parameters):
    if signal == "Error":
        print("tumbler: %s" % (parameters.unpack(),), file=sys.stderr)
    elif signal == "Finished":
        pending.discard(parameters.unpack()[0])
        if not pending:
            loop.quit()
proxy.connect("g-signal", on_signal)
for flavour in ("normal", "large", "x-large"):
    handle = proxy.call_sync("Queue", GLib.Variant("(asasssu)", (uris, mimes, flavour, "default", 0)),
                             Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    pending.add(handle)
GLib.timeout_add_seconds(120, loop.quit)
loop.run()
pid = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), None,
                    Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
with open(sys.argv[2], "w") as f:
    f.write("%d\n" % pid)
for flavour, pixels in (("normal", 128), ("large", 256), ("x-large", 512)):
    for n, uri, mime in zip(names, uris, mimes):
        path = os.path.join(cache, "thumbnails", flavour, hashlib.md5(uri.encode()).hexdigest() + ".png")
        print(flavour, pixels, path, n.replace(" ", "_"), mime)
