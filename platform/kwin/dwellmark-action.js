// One request of Dwellmark's to KWin, loaded once and unloaded when it says it is done: bring a
// window forward (out of the minimized state first) or set its keep-above state. Dwellmark
// fills in its bus name and the request below: the window by KWin's id, or every window of one
// process.
(function () {
    var action = @DWELLMARK_ACTION@;
    var plasma6 = typeof workspace.windowList === "function";
    var windows = plasma6 ? workspace.windowList() : workspace.clientList();
    for (var i = 0; i < windows.length; ++i) {
        var window = windows[i];
        var chosen = action.id !== ""
            ? String(window.internalId) === action.id
            : window.pid === action.pid && (window.normalWindow || window.dialog);
        if (!chosen) continue;
        if (action.keepAbove !== null) window.keepAbove = action.keepAbove;
        if (action.activate) {
            window.minimized = false;
            if (plasma6) workspace.activeWindow = window;
            else workspace.activeClient = window;
        }
    }
    callDBus("@DWELLMARK_SERVICE@", "/org/dwellmark/KWin", "org.dwellmark.KWinWatcher",
             "ActionDone", action.script);
})();
