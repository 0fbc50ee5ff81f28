// Dwellmark's watcher inside KWin. It tells Dwellmark over the session bus which window is
// active (caption, resource class, process id) at every activation, and the list of windows
// whenever a window comes, goes or changes its caption, minimized or keep-above state, so that
// Dwellmark answers its own questions from memory. Dwellmark fills in its bus name below when it
// loads the script. Plasma 5 names windows "clients" (activeClient, clientActivated,
// clientList); Plasma 6 says "windows": both are handled here.
var dwellmarkService = "@DWELLMARK_SERVICE@";
var dwellmarkPath = "/org/dwellmark/KWin";
var dwellmarkInterface = "org.dwellmark.KWinWatcher";
var plasma6 = typeof workspace.windowList === "function";

function allWindows() {
    return plasma6 ? workspace.windowList() : workspace.clientList();
}

function activeWindow() {
    return plasma6 ? workspace.activeWindow : workspace.activeClient;
}

// Plasma 5 hands the resource class over as bytes, Plasma 6 as text.
function text(value) {
    if (value === undefined || value === null) return "";
    if (typeof value === "string") return value;
    if (value instanceof ArrayBuffer) {
        var bytes = new Uint8Array(value);
        var result = "";
        for (var i = 0; i < bytes.length; ++i) result += String.fromCharCode(bytes[i]);
        return result;
    }
    return String(value);
}

function isUserWindow(window) {
    return window && (window.normalWindow || window.dialog) && !window.skipTaskbar;
}

function tellActive() {
    var window = activeWindow();
    if (!window) {
        callDBus(dwellmarkService, dwellmarkPath, dwellmarkInterface, "Activated", "", "", "0");
        return;
    }
    callDBus(dwellmarkService, dwellmarkPath, dwellmarkInterface, "Activated",
             text(window.caption), text(window.resourceClass), String(window.pid));
}

// `leaving` is a window on its way out that may still be listed.
function tellWindows(leaving) {
    var list = [];
    var windows = allWindows();
    for (var i = 0; i < windows.length; ++i) {
        var window = windows[i];
        if (!isUserWindow(window) || window === leaving) continue;
        list.push({
            id: String(window.internalId),
            caption: text(window.caption),
            pid: window.pid,
            minimized: !!window.minimized,
            keepAbove: !!window.keepAbove
        });
    }
    callDBus(dwellmarkService, dwellmarkPath, dwellmarkInterface, "Windows",
             JSON.stringify(list));
}

function watch(window) {
    if (!window) return;
    window.captionChanged.connect(function () {
        if (window === activeWindow()) tellActive();
        tellWindows();
    });
    window.minimizedChanged.connect(function () { tellWindows(); });
    window.keepAboveChanged.connect(function () { tellWindows(); });
}

var added = plasma6 ? workspace.windowAdded : workspace.clientAdded;
var removed = plasma6 ? workspace.windowRemoved : workspace.clientRemoved;
var activated = plasma6 ? workspace.windowActivated : workspace.clientActivated;

added.connect(function (window) {
    watch(window);
    tellWindows();
});
removed.connect(function (window) {
    tellWindows(window);
});
activated.connect(function () { tellActive(); });

var present = allWindows();
for (var i = 0; i < present.length; ++i) watch(present[i]);
tellWindows();
tellActive();
