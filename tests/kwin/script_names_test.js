// The KWin script against stand-in workspaces with Plasma 5's names (clients: activeClient,
// clientActivated, clientList, the resource class as bytes) and Plasma 6's (windows:
// activeWindow, windowActivated, windowList, the resource class as text): each must tell
// Dwellmark the window list at start and the active window at start and at every activation,
// one bus call per activation. Run with gjs: gjs script_names_test.js PATH/TO/dwellmark.js
const {GLib} = imports.gi;

const [, bytes] = GLib.file_get_contents(ARGV[0]);
const scriptText = new TextDecoder().decode(bytes);
let failures = 0;

function check(condition, what) {
    if (!condition) {
        ++failures;
        printerr(`FAILED: ${what}`);
    }
}

function signal() {
    const handlers = [];
    return {connect: handler => handlers.push(handler), fire: (...args) => handlers.forEach(h => h(...args))};
}

function standInWindow(caption, resourceClass, pid) {
    return {caption, resourceClass, pid, internalId: `{id-${pid}}`, normalWindow: true,
            dialog: false, skipTaskbar: false, minimized: false, keepAbove: false,
            captionChanged: signal(), minimizedChanged: signal(), keepAboveChanged: signal()};
}

function bytesOf(text) {
    return new Uint8Array([...text].map(c => c.charCodeAt(0))).buffer;
}

function runWith(plasma) {
    const six = plasma === 6;
    const editor = standInWindow('Notes - Editor', six ? 'org.example.editor' : bytesOf('org.example.editor'), 4101);
    const terminal = standInWindow('Shell', six ? 'konsole' : bytesOf('konsole'), 4102);
    const windows = [editor, terminal];
    const workspace = {};
    if (six) {
        workspace.windowList = () => windows;
        workspace.activeWindow = editor;
        workspace.windowActivated = signal();
        workspace.windowAdded = signal();
        workspace.windowRemoved = signal();
    } else {
        workspace.clientList = () => windows;
        workspace.activeClient = editor;
        workspace.clientActivated = signal();
        workspace.clientAdded = signal();
        workspace.clientRemoved = signal();
    }
    const calls = [];
    const callDBus = (...args) => calls.push(args);
    new Function('workspace', 'callDBus', 'print', scriptText)(workspace, callDBus, () => {});

    const named = method => calls.filter(call => call[3] === method);
    const where = `Plasma ${plasma}`;
    check(named('Windows').length === 1, `${where}: one window list at start`);
    const listed = JSON.parse(named('Windows')[0][4]);
    check(listed.length === 2 && listed[0].caption === 'Notes - Editor' && listed[1].pid === 4102,
          `${where}: the window list names both windows: ${named('Windows')[0][4]}`);
    check(JSON.stringify(named('Activated')) === JSON.stringify(
        [['@DWELLMARK_SERVICE@', '/org/dwellmark/KWin', 'org.dwellmark.KWinWatcher', 'Activated',
          'Notes - Editor', 'org.example.editor', '4101']]),
          `${where}: the active window at start: ${JSON.stringify(named('Activated'))}`);

    const before = calls.length;
    if (six) workspace.activeWindow = terminal;
    else workspace.activeClient = terminal;
    (six ? workspace.windowActivated : workspace.clientActivated).fire(terminal);
    check(calls.length === before + 1, `${where}: one bus call per activation`);
    const last = calls[calls.length - 1];
    check(last[3] === 'Activated' && last[4] === 'Shell' && last[5] === 'konsole' && last[6] === '4102',
          `${where}: the activated window: ${JSON.stringify(last)}`);
}

runWith(5);
runWith(6);
if (failures > 0) imports.system.exit(1);
print('script_names_test: Plasma 5 and Plasma 6 names both work');
