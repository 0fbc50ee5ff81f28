// Dwellmark's window service inside GNOME Shell, the part both extension forms share (GNOME
// 43–44 load extensions through `imports`, GNOME 45 and later as ES modules; the build wraps
// this text in each). GNOME gives programs no foreground window and no other window, so this
// service exposes what Dwellmark needs on the shell's own session bus connection, under the
// object path /org/dwellmark/Shell: the focused window with a signal at every focus change, the
// windows, activation (out of the minimized state first) and keep-above.
//
// Window titles, activation past focus-stealing prevention and keep-above are not for any
// program on the bus: a connection registers first, and only a process whose executable is the
// Dwellmark program gets in (the bus vouches for the process behind a connection). The
// Dwellmark programs are named in the file `trusted-programs` beside this one, written when the
// extension is built or installed together with the program; a copy of the same program (the
// program lives in its data folder, so users copy it) counts as the program. Every other caller
// gets an error, and the focus changes go to the registered connections alone.
const DwellmarkShellInterface = `
<node>
  <interface name="org.dwellmark.Shell">
    <method name="Register"/>
    <method name="FocusedWindow">
      <arg type="s" direction="out" name="title"/>
      <arg type="s" direction="out" name="wmClass"/>
      <arg type="u" direction="out" name="pid"/>
    </method>
    <method name="Windows">
      <arg type="a(tsubb)" direction="out" name="idTitlePidMinimizedAbove"/>
    </method>
    <method name="Activate">
      <arg type="t" direction="in" name="id"/>
      <arg type="b" direction="out" name="found"/>
    </method>
    <method name="MakeAbove">
      <arg type="t" direction="in" name="id"/>
      <arg type="u" direction="in" name="pid"/>
      <arg type="b" direction="in" name="above"/>
      <arg type="u" direction="out" name="changed"/>
    </method>
    <signal name="FocusChanged">
      <arg type="s" name="title"/>
      <arg type="s" name="wmClass"/>
      <arg type="u" name="pid"/>
    </signal>
  </interface>
</node>`;

const DwellmarkError = {
    NotRegistered: 'org.dwellmark.Shell.Error.NotRegistered',
    NotTrusted: 'org.dwellmark.Shell.Error.NotTrusted',
};

// How long keep-above asked for a process waits for its first window: the program asks right
// before it shows one.
const AboveAheadMicroseconds = 20 * 1000 * 1000;

// A process's start time (clock ticks since boot): with the pid it names one process for good,
// where a pid alone may be handed to another process once the first is gone.
function processStart(pid) {
    try {
        const [ok, contents] = GLib.file_get_contents(`/proc/${pid}/stat`);
        if (!ok) return null;
        const text = new TextDecoder().decode(contents);
        // The command name in parentheses may hold spaces and parentheses itself.
        const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
        return fields[19] ?? null;
    } catch (e) {
        return null;
    }
}

function loadBytes(file) {
    return new Promise((resolve, reject) => {
        file.load_bytes_async(null, (source, result) => {
            try {
                resolve(source.load_bytes_finish(result)[0]);
            } catch (e) {
                reject(e);
            }
        });
    });
}

function sizeAndIdentity(file) {
    const info = file.query_info('standard::size,unix::device,unix::inode',
        Gio.FileQueryInfoFlags.NONE, null);
    return {
        size: info.get_size(),
        identity: `${info.get_attribute_uint32('unix::device')}:` +
            `${info.get_attribute_uint64('unix::inode')}`,
    };
}

// Whether `executable` (a process's /proc/PID/exe) is one of the programs in `trusted`: the
// same file, or a file of the same bytes.
async function isTrustedProgram(executable, trusted) {
    const running = sizeAndIdentity(executable);
    for (const path of trusted) {
        const program = Gio.File.new_for_path(path);
        let known;
        try {
            known = sizeAndIdentity(program);
        } catch (e) {
            continue;
        }
        if (known.identity === running.identity) return true;
        if (known.size !== running.size) continue;
        // eslint-disable-next-line no-await-in-loop
        const [ours, theirs] = await Promise.all([loadBytes(program), loadBytes(executable)]);
        if (ours.compare(theirs) === 0) return true;
    }
    return false;
}

class DwellmarkWindows {
    // `folder`: this extension's folder, which names the trusted programs.
    constructor(folder) {
        this._folder = folder;
    }

    enable() {
        this._service = Gio.DBusExportedObject.wrapJSObject(DwellmarkShellInterface, this);
        this._service.export(Gio.DBus.session, '/org/dwellmark/Shell');
        // Unique name of each registered connection to the watch that drops it when it leaves.
        this._registered = new Map();
        this._uid = new Gio.Credentials().get_unix_user();
        this._focusWatch = global.display.connect('notify::focus-window', () => this._focusMoved());
        // Keep-above asked for a process before its window is there, by process id.
        this._aboveAhead = new Map();
        this._creationWatch = global.display.connect('window-created',
            (display, window) => this._windowCreated(window));
        this._titled = null;
        this._titleWatch = 0;
        this._focusMoved();
    }

    disable() {
        global.display.disconnect(this._focusWatch);
        global.display.disconnect(this._creationWatch);
        this._aboveAhead.clear();
        for (const watch of this._registered.values()) Gio.bus_unwatch_name(watch);
        this._registered.clear();
        this._watchTitleOf(null);
        this._service.unexport();
        this._service = null;
    }

    _trustedPrograms() {
        const [, contents] = GLib.file_get_contents(
            GLib.build_filenamev([this._folder, 'trusted-programs']));
        return new TextDecoder().decode(contents).split('\n')
            .map(line => line.trim())
            .filter(line => line.startsWith('/'));
    }

    async _callerIsDwellmark(sender) {
        const reply = await new Promise((resolve, reject) => {
            Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
                'org.freedesktop.DBus', 'GetConnectionCredentials',
                new GLib.Variant('(s)', [sender]), new GLib.VariantType('(a{sv})'),
                Gio.DBusCallFlags.NONE, -1, null, (bus, result) => {
                    try {
                        resolve(bus.call_finish(result));
                    } catch (e) {
                        reject(e);
                    }
                });
        });
        const [credentials] = reply.recursiveUnpack();
        if (credentials.UnixUserID !== this._uid || !(credentials.ProcessID > 0)) return false;
        const executable = Gio.File.new_for_path(`/proc/${credentials.ProcessID}/exe`);
        return isTrustedProgram(executable, this._trustedPrograms());
    }

    RegisterAsync(parameters, invocation) {
        const sender = invocation.get_sender();
        this._callerIsDwellmark(sender).catch(e => {
            logError(e, 'Dwellmark: cannot check a caller');
            return false;
        }).then(trusted => {
            if (!this._service) return;
            if (!trusted) {
                invocation.return_dbus_error(DwellmarkError.NotTrusted,
                    'Only the Dwellmark program may register');
                return;
            }
            if (!this._registered.has(sender)) {
                // A unique name is never used again: once it leaves, its registration goes.
                this._registered.set(sender, Gio.bus_watch_name_on_connection(Gio.DBus.session,
                    sender, Gio.BusNameWatcherFlags.NONE, null,
                    () => this._unregister(sender)));
            }
            invocation.return_value(null);
        });
    }

    _unregister(name) {
        const watch = this._registered.get(name);
        if (watch === undefined) return;
        Gio.bus_unwatch_name(watch);
        this._registered.delete(name);
        for (const [pid, ahead] of this._aboveAhead) {
            if (ahead.owner === name) this._aboveAhead.delete(pid);
        }
    }

    // Answers `invocation` with what `answer` gives, or with an error for a connection that has
    // not registered.
    _answer(invocation, signature, answer) {
        if (!this._registered.has(invocation.get_sender())) {
            invocation.return_dbus_error(DwellmarkError.NotRegistered,
                'Call Register first; only the Dwellmark program may');
            return;
        }
        invocation.return_value(new GLib.Variant(signature, answer()));
    }

    // The windows a user would switch between.
    _userWindows() {
        return global.get_window_actors()
            .map(actor => actor.meta_window)
            .filter(window => window && !window.skip_taskbar &&
                    (window.window_type === Meta.WindowType.NORMAL ||
                     window.window_type === Meta.WindowType.DIALOG));
    }

    _describe(window) {
        if (!window) return ['', '', 0];
        const pid = window.get_pid();
        return [window.get_title() || '', window.get_wm_class() || '', pid > 0 ? pid : 0];
    }

    // A title change of the focused window counts as a focus change: the sample follows it.
    _watchTitleOf(window) {
        if (this._titled && this._titleWatch) this._titled.disconnect(this._titleWatch);
        this._titled = window;
        this._titleWatch = window ? window.connect('notify::title', () => this._tell()) : 0;
    }

    _focusMoved() {
        const focused = global.display.focus_window;
        if (focused !== this._titled) this._watchTitleOf(focused);
        this._tell();
    }

    _tell() {
        if (this._registered.size === 0) return;
        const focus = new GLib.Variant('(ssu)', this._describe(global.display.focus_window));
        for (const name of this._registered.keys()) {
            Gio.DBus.session.emit_signal(name, '/org/dwellmark/Shell', 'org.dwellmark.Shell',
                'FocusChanged', focus);
        }
    }

    FocusedWindowAsync(parameters, invocation) {
        this._answer(invocation, '(ssu)', () => this._describe(global.display.focus_window));
    }

    WindowsAsync(parameters, invocation) {
        this._answer(invocation, '(a(tsubb))', () => [this._userWindows().map(window => {
            const pid = window.get_pid();
            return [window.get_id(), window.get_title() || '', pid > 0 ? pid : 0,
                    !!window.minimized, !!window.is_above()];
        })]);
    }

    ActivateAsync([id], invocation) {
        this._answer(invocation, '(b)', () => {
            const window = this._userWindows().find(candidate => candidate.get_id() === id);
            if (!window) return [false];
            if (window.minimized) window.unminimize();
            Main.activateWindow(window, global.get_current_time());
            return [true];
        });
    }

    _setAbove(window, above) {
        if (above) window.make_above();
        else window.unmake_above();
    }

    // A window of a process that asked for keep-above before it had one gets it once shown, if
    // it comes soon and from that very process.
    _windowCreated(window) {
        const pid = window.get_pid();
        const ahead = this._aboveAhead.get(pid);
        if (!ahead) return;
        this._aboveAhead.delete(pid);
        if (GLib.get_monotonic_time() > ahead.until || processStart(pid) !== ahead.start) return;
        const shownWatch = window.connect('shown', () => {
            window.disconnect(shownWatch);
            this._setAbove(window, ahead.above);
        });
    }

    _dropStaleAboveAhead() {
        const now = GLib.get_monotonic_time();
        for (const [pid, ahead] of this._aboveAhead) {
            if (now > ahead.until) this._aboveAhead.delete(pid);
        }
    }

    // `id` 0 names every window of process `pid`; a process with no window yet gets the state
    // for its first one.
    MakeAboveAsync([id, pid, above], invocation) {
        this._answer(invocation, '(u)', () => {
            let changed = 0;
            for (const window of this._userWindows()) {
                if (id !== 0 ? window.get_id() !== id : window.get_pid() !== pid) continue;
                this._setAbove(window, above);
                ++changed;
            }
            this._dropStaleAboveAhead();
            const start = pid > 0 ? processStart(pid) : null;
            if (id === 0 && changed === 0 && start !== null) {
                this._aboveAhead.set(pid, {
                    above, start, owner: invocation.get_sender(),
                    until: GLib.get_monotonic_time() + AboveAheadMicroseconds,
                });
            } else if (id === 0) {
                this._aboveAhead.delete(pid);
            }
            return [changed];
        });
    }
}
