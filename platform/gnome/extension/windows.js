// Dwellmark's window service inside GNOME Shell, the part both extension forms share (GNOME
// 43–44 load extensions through `imports`, GNOME 45 and later as ES modules; the build wraps
// this text in each). GNOME gives programs no foreground window and no other window, so this
// service exposes what Dwellmark needs on the shell's own session bus connection, under the
// object path /org/dwellmark/Shell: the focused window with a signal at every focus change, the
// windows, activation (out of the minimized state first) and keep-above.
const DwellmarkShellInterface = `
<node>
  <interface name="org.dwellmark.Shell">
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

class DwellmarkWindows {
    enable() {
        this._service = Gio.DBusExportedObject.wrapJSObject(DwellmarkShellInterface, this);
        this._service.export(Gio.DBus.session, '/org/dwellmark/Shell');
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
        this._watchTitleOf(null);
        this._service.unexport();
        this._service = null;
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
        this._service.emit_signal('FocusChanged',
            new GLib.Variant('(ssu)', this._describe(global.display.focus_window)));
    }

    FocusedWindow() {
        return this._describe(global.display.focus_window);
    }

    Windows() {
        return this._userWindows().map(window => {
            const pid = window.get_pid();
            return [window.get_id(), window.get_title() || '', pid > 0 ? pid : 0,
                    !!window.minimized, !!window.is_above()];
        });
    }

    Activate(id) {
        const window = this._userWindows().find(candidate => candidate.get_id() === id);
        if (!window) return false;
        if (window.minimized) window.unminimize();
        Main.activateWindow(window, global.get_current_time());
        return true;
    }

    _setAbove(window, above) {
        if (above) window.make_above();
        else window.unmake_above();
    }

    // A window of a process that asked for keep-above before it had one gets it once shown.
    _windowCreated(window) {
        const pid = window.get_pid();
        if (!this._aboveAhead.has(pid)) return;
        const above = this._aboveAhead.get(pid);
        this._aboveAhead.delete(pid);
        const shownWatch = window.connect('shown', () => {
            window.disconnect(shownWatch);
            this._setAbove(window, above);
        });
    }

    // `id` 0 names every window of process `pid`; a process with no window yet gets the state
    // for its first one.
    MakeAbove(id, pid, above) {
        let changed = 0;
        for (const window of this._userWindows()) {
            if (id !== 0 ? window.get_id() !== id : window.get_pid() !== pid) continue;
            this._setAbove(window, above);
            ++changed;
        }
        if (id === 0 && changed === 0 && pid > 0) this._aboveAhead.set(pid, above);
        else if (id === 0) this._aboveAhead.delete(pid);
        return changed;
    }
}
