#!/usr/bin/python3
"""Checks what assistive tools see of the plug-in's dialogs on the screen.

    /usr/bin/python3 scripts/check_accessible.py --qshost build/bin/qshost \\
        [--templates build/bin/dump_dialog_templates] NAME...

Each dialog NAME (as `qshost dialog NAME --screen` takes it) is shown through the GTK view
with GTK's accessibility on, under a private X server (scripts/with-display.sh --accessible)
and a private D-Bus session with the accessibility bus (dbus-run-session). The checker finds
the window in the AT-SPI desktop, walks every control of the dialog, and fails naming each
control whose accessible name is empty, whose description is not "ctl-<id>" or, with
--templates (the program that prints the dialog templates), whose id is not one of the
dialog's. It then closes the dialog through its Cancel (or OK) button, as a screen-reader
user would, and expects qshost to end with status 0; a qshost that does not end is
terminated. Whatever the D-Bus session leaves behind is ended too.

Debian's own python runs it (it needs python3-gi and gir1.2-atspi-2.0). Exit status: 0 when
every control passes, 1 on a fault, 77 when the display or the accessibility bus cannot
start (the test then skips).
"""

import argparse
import ctypes
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
# Bounded waits, in seconds: the window's first appearance (qshost under AddressSanitizer
# starts slowly), the dialog's tree settling, qshost's end once the dialog was closed.
WINDOW_WAIT = 60.0
SETTLE_WAIT = 10.0
EXIT_WAIT = 30.0
# GTK 4.8 reports an accessible without a name under its widget type's name ("GtkEntry").
TYPE_NAME = re.compile(r"Gtk[A-Z][A-Za-z]*")
DESCRIPTION = re.compile(r"ctl-([0-9]+)")


def skip(message):
    print(f"check_accessible: SKIP: {message}", flush=True)
    return SKIP


# ---- Outside: the display, the D-Bus session, and what they leave behind --------------------


def become_subreaper():
    """Processes orphaned below this one (the session's daemons) become its children."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
    except OSError:
        pass


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def end_leftovers():
    """Waits a moment for the session's daemons to go on their own, then ends the rest."""
    me = os.getpid()
    deadline = time.monotonic() + 5.0
    while True:
        try:
            while os.waitpid(-1, os.WNOHANG)[0] > 0:
                pass
        except ChildProcessError:
            pass
        left = children_of(me)
        if not left:
            return
        if time.monotonic() >= deadline:
            break
        time.sleep(0.1)
    for pid in left:
        print(f"check_accessible: ending a process left behind ({pid})", flush=True)
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass


def outside(args):
    try:
        import gi

        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi  # noqa: F401
    except (ImportError, ValueError) as e:
        return skip(f"no AT-SPI client library for this python ({e})")
    for program in ("dbus-run-session", "/usr/libexec/at-spi-bus-launcher"):
        if not (os.path.exists(program) or any(
                os.access(os.path.join(d, program), os.X_OK)
                for d in os.environ.get("PATH", "").split(os.pathsep))):
            return skip(f"{program} is not installed")
    become_subreaper()
    with tempfile.TemporaryDirectory(prefix="qs-a11y.") as work:
        started = os.path.join(work, "started")
        command = [os.path.join(HERE, "with-display.sh"), "--accessible",
                   "dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                   "--inside", started, "--qshost", args.qshost]
        if args.templates:
            command += ["--templates", args.templates]
        command += args.names
        run = subprocess.Popen(command)
        try:
            status = run.wait()
        except BaseException:
            run.terminate()
            run.wait()
            raise
        finally:
            end_leftovers()
        if not os.path.exists(started):
            return skip(f"the display or the D-Bus session did not start (status {status})")
        return status


# ---- Inside: the dialogs under the display and the accessibility bus --------------------------


def accessibility_bus():
    """The accessibility bus's address, or why there is none."""
    from gi.repository import Gio, GLib

    try:
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                  None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000,
                                  None)
        address = reply.unpack()[0]
        Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None).close_sync(None)
        return address, None
    except GLib.Error as e:
        return None, e.message


def template_ids(program, name):
    """The ids of the controls of dialog NAME's template, as the controls report them."""
    wanted = {name.upper(), "IDD_" + name.upper()}
    output = subprocess.run([program], check=True, capture_output=True, text=True).stdout
    ids = None
    for line in output.splitlines():
        fields = line.split()
        if line.startswith("dialog "):
            if ids is not None:
                break
            if fields[1] in wanted:
                ids = set()
        elif ids is not None and len(fields) > 2:
            ids.add(int(fields[2]) & 0xFFFF)
    return ids


def children(accessible):
    found = []
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            found.append(child)
    return found


def walk(accessible):
    yield accessible
    for child in children(accessible):
        yield from walk(child)


def unnamed(name):
    return name is None or not name.strip() or TYPE_NAME.fullmatch(name) is not None


def dialog_window(Atspi, pid):
    """qshost's window in the desktop, or None while it is not there."""
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    for application in children(desktop):
        try:
            if application.get_process_id() != pid:
                continue
            for window in children(application):
                if window.get_role() in (Atspi.Role.FRAME, Atspi.Role.DIALOG, Atspi.Role.WINDOW):
                    return window
        except Exception:  # the application went while being asked
            continue
    return None


def controls(Atspi, window):
    """(control, outer) for each control of the dialog: each child of the dialog's control
    area (the GtkFixed the view places controls in, the window's filler; the title bar is
    not part of the dialog), and in it the accessible the view describes (a scrolled text's
    text, a list's list). control is None when nothing in it carries a "ctl-" description."""
    found = []
    for area in children(window):
        if area.get_role() != Atspi.Role.FILLER:
            continue
        for outer in children(area):
            described = [each for each in walk(outer)
                         if (each.get_description() or "").startswith("ctl-")]
            found.append((described[0] if described else None, outer))
    return found


def describe(accessible):
    return f"{accessible.get_role_name()} \"{accessible.get_name()}\""


def faults_of(Atspi, window, ids):
    faults = []
    shown = controls(Atspi, window)
    if not shown:
        faults.append("the window shows no controls")
    for control, outer in shown:
        if control is None:
            faults.append(f"{describe(outer)}: no \"ctl-<id>\" description")
            continue
        description = control.get_description()
        matched = DESCRIPTION.fullmatch(description)
        where = f"{describe(control)} ({description})"
        if matched is None:
            faults.append(f"{where}: the description is not \"ctl-<id>\"")
        elif ids is not None and int(matched.group(1)) not in ids:
            faults.append(f"{where}: the dialog's template has no control {matched.group(1)}")
        if unnamed(control.get_name()):
            faults.append(f"{where}: no accessible name")
    return faults, shown


def settled(Atspi, pid, process):
    """The window once its tree stopped changing (the dialog made all its controls)."""
    deadline = time.monotonic() + WINDOW_WAIT
    window = None
    while window is None:
        if process.poll() is not None:
            return None, f"qshost ended (status {process.returncode}) before its window appeared"
        if time.monotonic() >= deadline:
            return None, (f"qshost's window did not appear in the AT-SPI desktop within "
                          f"{WINDOW_WAIT:.0f} s")
        window = dialog_window(Atspi, pid)
        if window is None:
            time.sleep(0.1)
    deadline = time.monotonic() + SETTLE_WAIT
    last = None
    while time.monotonic() < deadline:
        window.clear_cache()
        shape = [(area.get_role(), area.get_child_count()) for area in children(window)]
        if shape == last:
            return window, None
        last = shape
        time.sleep(0.3)
    return None, f"qshost's window kept changing for {SETTLE_WAIT:.0f} s"


def close(Atspi, shown, process):
    """Presses Cancel (or OK) through its action; the qshost that is still there after that
    is terminated. Returns what went wrong, or None."""
    buttons = {control.get_description(): control for control, _ in shown if control is not None}
    button = buttons.get("ctl-2") or buttons.get("ctl-1")
    pressed = False
    if button is not None:
        try:
            pressed = Atspi.Action.do_action(button, 0)
        except Exception as e:  # noqa: BLE001 - reported below
            print(f"  pressing {describe(button)} failed: {e}")
    try:
        process.wait(EXIT_WAIT if pressed else 0.1)
    except subprocess.TimeoutExpired:
        pass
    if process.returncode is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        return ("the dialog did not close through its Cancel or OK button; qshost was "
                "terminated")
    if process.returncode != 0:
        return f"qshost ended with status {process.returncode}"
    return None


def check_dialog(Atspi, args, name, work):
    ids = template_ids(args.templates, name) if args.templates else None
    if args.templates and ids is None:
        return [f"no template for the dialog {name}"]
    output = os.path.join(work, name + ".out")
    # The plug-in's per-user files go to folders of the run's own.
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"),
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    with open(output, "w+") as log:
        process = subprocess.Popen([args.qshost, "dialog", name, "--screen"], stdout=log,
                                   stderr=subprocess.STDOUT, env=env)
        try:
            window, problem = settled(Atspi, process.pid, process)
            if window is None:
                faults = [problem]
                shown = []
            else:
                faults, shown = faults_of(Atspi, window, ids)
            ended = close(Atspi, shown, process)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        if ended is not None:
            faults.append(ended)
        if faults:
            log.seek(0)
            said = log.read().strip()
            if said:
                faults.append("qshost said:\n" + said)
    return faults


def inside(args):
    with open(args.inside, "w") as started:
        started.write("started\n")
    if not os.environ.get("DISPLAY"):
        return skip("no display")
    address, why = accessibility_bus()
    if address is None:
        return skip(f"the accessibility bus did not start ({why})")
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    Atspi.init()
    failed = False
    with tempfile.TemporaryDirectory(prefix="qs-a11y-dialog.") as work:
        for name in args.names:
            faults = check_dialog(Atspi, args, name, work)
            if faults:
                failed = True
                print(f"{name}: FAILED")
                for fault in faults:
                    print("  " + fault.replace("\n", "\n    "))
            else:
                print(f"{name}: every control has a name and its \"ctl-<id>\" description")
    sys.stdout.flush()
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--qshost", required=True, help="the qshost program")
    parser.add_argument("--templates", help="the program that prints the dialog templates")
    parser.add_argument("--inside", help=argparse.SUPPRESS)
    parser.add_argument("names", nargs="+", metavar="NAME", help="a dialog's name")
    args = parser.parse_args()
    args.qshost = os.path.abspath(args.qshost)
    if args.templates:
        args.templates = os.path.abspath(args.templates)
    return inside(args) if args.inside else outside(args)


if __name__ == "__main__":
    sys.exit(main())
