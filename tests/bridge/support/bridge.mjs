// The page bridge: tessivo.exe of the Windows build under Wine, in a sandbox of its own beside
// the stand-in WebView2 loader (tests/support/fake_webview_loader.cpp), and a page window's
// document, as the program navigated to it, in headless Chromium. What the page posts goes to
// the program as the fake's "message" commands, appended to the command file the fake polls;
// what the program posts to the page (PostWebMessageAsJson in the fake's log) reaches the page.
// Run inside scripts/wine-env: it starts the program with the session's Wine prefix and display.
import { spawn } from 'node:child_process';
import { appendFileSync, copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { newPage } from '../../pages/support/browser.mjs';
import { sourceRoot } from '../../pages/support/built_files.mjs';
import { openPageWindow } from '../../pages/support/webview.mjs';

export const WM_CLOSE = 0x0010;
export const WM_KEYDOWN = 0x0100;
export const WM_RBUTTONUP = 0x0205;
export const WM_APP = 0x8000;
export const VK_RETURN = 0x0d;
export const VK_DOWN = 0x28;

export function winBuildDir() {
  return process.env.TESSIVO_WIN_BUILD_DIR || join(sourceRoot, 'build', 'win');
}

// A Unix path as Wine's drive Z: shows it.
export function windowsPath(path) {
  return `Z:${path.replaceAll('/', '\\')}`;
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The lines of the file that are whole so far.
function wholeLines(path) {
  if (!existsSync(path)) return [];
  const text = readFileSync(path, 'utf8');
  return text.slice(0, text.lastIndexOf('\n') + 1).split('\n').slice(0, -1);
}

class Program {
  constructor(sandbox) {
    this.sandbox = sandbox;
    this.logPath = join(sandbox.root, 'webview.log');
    this.commandPath = join(sandbox.root, 'commands.jsonl');
    this.commandsWritten = 0;
    this.errors = '';
    this.exitCode = null;
    this.relays = [];
  }

  start() {
    writeFileSync(this.commandPath, '');
    const { root, appdata, localappdata, temp } = this.sandbox;
    // Wine sets the profile's folders over what the Unix environment says, so cmd sets them
    // for the program; its line takes the paths as they are, unquoted.
    const folders = { APPDATA: appdata, LOCALAPPDATA: localappdata, TEMP: temp, TMP: temp };
    const exe = join(root, 'program', 'tessivo.exe');
    for (const path of [...Object.values(folders), exe]) {
      if (!/^[\w./-]+$/.test(path)) throw new Error(`the bridge cannot start a program in ${path}: a plainer path is needed`);
    }
    const line = [...Object.entries(folders).map(([name, path]) => `set ${name}=${windowsPath(path)}`), windowsPath(exe)];
    this.child = spawn(join(sourceRoot, 'scripts', 'wine-run'), ['cmd', '/c', line.join('&& ')], {
      cwd: root,
      detached: true,  // its own process group, which kill() ends
      stdio: ['ignore', 'ignore', 'pipe'],
      env: {
        ...process.env,
        TESSIVO_FAKE_WEBVIEW_LOG: windowsPath(this.logPath),
        TESSIVO_FAKE_WEBVIEW_COMMANDS: windowsPath(this.commandPath),
      },
    });
    this.child.stderr.on('data', (chunk) => { this.errors += chunk; });
    this.exited = new Promise((done) => this.child.on('exit', (code, signal) => {
      this.exitCode = code ?? signal;
      done(this.exitCode);
    }));
  }

  log() {
    return wholeLines(this.logPath).map((line) => JSON.parse(line));
  }

  // What a failure shows: a bridge's failure, the end of the fake's log and the program's
  // error stream.
  report() {
    const faults = this.relays.filter((r) => r.fault).map((r) => `\nthe bridge failed: ${r.fault.message}`);
    const log = wholeLines(this.logPath).slice(-40).map((l) => (l.length > 300 ? `${l.slice(0, 300)}…` : l));
    return `${faults.join('')}\nthe fake's log (its end):\n${log.join('\n') || '(none)'}\nthe program's error stream:\n${this.errors || '(none)'}`;
  }

  // Waits until `condition` (maybe async) gives something truthy, and returns it.
  async until(condition, what, timeout = 20_000) {
    const end = Date.now() + timeout;
    for (;;) {
      if (this.relays.some((r) => r.fault)) throw new Error(`${what}: the bridge failed${this.report()}`);
      const value = await condition();
      if (value) return value;
      if (this.exitCode !== null) throw new Error(`the program ended (${this.exitCode}) before ${what}${this.report()}`);
      if (Date.now() > end) throw new Error(`${what}: not within ${timeout} ms${this.report()}`);
      await sleep(25);
    }
  }

  // One command to the fake inside the program; its answer (1: carried out) and the place of
  // the answer in the log. The first waits for the fake to be loaded.
  async command(what, timeout = 30_000) {
    appendFileSync(this.commandPath, `${JSON.stringify(what)}\n`);
    const line = ++this.commandsWritten;
    return this.until(() => {
      const log = this.log();
      const index = log.findIndex((l) => l.event === 'command' && l.line === line);
      return index >= 0 && { answer: log[index].answer, index, log };
    }, `the fake's answer to ${JSON.stringify(what).slice(0, 200)}`, timeout);
  }

  // PostMessage to the program's top-level window of that class.
  async post(windowClass, message, wparam = 0, lparam = 0) {
    const { answer } = await this.command({ command: 'post', class: windowClass, message, wparam, lparam });
    if (answer !== 1) throw new Error(`no ${windowClass} window took message ${message}${this.report()}`);
  }

  // The program's top-level window of that class: { open, title } and, when open, { visible,
  // foreground, rect, work } (rectangles as [left, top, right, bottom]).
  async window(windowClass) {
    const { index, log } = await this.command({ command: 'window', class: windowClass });
    return log.slice(0, index).findLast((l) => l.event === 'window' && l.class === windowClass);
  }

  async untilWindow(windowClass, open = true) {
    return this.until(async () => {
      const window = await this.window(windowClass);
      return window.open === open && window;
    }, `the ${windowClass} window ${open ? 'open' : 'gone'}`);
  }

  // The document the program last gave the web view of its window of that class.
  document(windowClass) {
    return readFileSync(`${this.logPath}.${windowClass}.html`, 'utf8');
  }

  // The page window's document in a fresh Chromium page, bridged to the program: a view as
  // openPageWindow gives it, whose messages the bridge takes (read them with messages()).
  async openPage(browser, windowClass, contextOptions = {}) {
    await this.until(() => this.log().some((l) => l.call === 'NavigateToString' && l.class === windowClass),
      `the ${windowClass} window's document`);
    const html = this.document(windowClass);
    const page = await newPage(browser, contextOptions);
    const view = await openPageWindow(page, html);
    const relay = { view, windowClass, running: true, fault: null, posted: 0 };
    relay.done = this.#relay(relay);
    this.relays.push(relay);
    return view;
  }

  async #relay(relay) {
    try {
      while (relay.running) {
        for (const message of await relay.view.take()) {
          const text = JSON.stringify(message);
          const { answer } = await this.command({ command: 'message', class: relay.windowClass, text });
          if (answer !== 1) throw new Error(`the program's ${relay.windowClass} web view did not take ${text.slice(0, 200)}`);
        }
        const posts = this.log().filter((l) => l.call === 'PostWebMessageAsJson' && l.class === relay.windowClass);
        for (const post of posts.slice(relay.posted)) await relay.view.send(JSON.parse(post.detail));
        relay.posted = posts.length;
        await sleep(25);
      }
    } catch (error) {
      if (relay.running) relay.fault = error;
    }
  }

  // Ends the bridges, then the program through its main window's WM_CLOSE; its exit code, or
  // none when it did not end in time (then it is killed).
  async close(timeout = 30_000) {
    for (const relay of this.relays) relay.running = false;
    await Promise.all(this.relays.map((r) => r.done));
    for (const relay of this.relays) await relay.view.page.close().catch(() => {});
    if (this.exitCode === null) {
      await this.post('Tessivo.main', WM_CLOSE).catch(() => {});
      let timer;
      await Promise.race([this.exited, new Promise((done) => { timer = setTimeout(done, timeout); })]);
      clearTimeout(timer);
    }
    const code = this.exitCode;
    this.kill();
    return code;
  }

  kill() {
    if (this.exitCode === null) {
      try {
        process.kill(-this.child.pid, 'SIGKILL');
      } catch {}
    }
    // Wine's own processes the program started may hold its error stream for long after.
    this.child.stderr.destroy();
    this.child.unref();
  }
}

// tessivo.exe started in a fresh sandbox named `name` under the build's e2e-sandbox folder:
// APPDATA, LOCALAPPDATA and TEMP inside it, the program and the fake loader copied into its
// "program" folder, and the settings file written first with `settings` (TOML text).
export function startProgram(name, { settings }) {
  const build = winBuildDir();
  const root = join(build, 'e2e-sandbox', name);
  rmSync(root, { recursive: true, force: true });
  const sandbox = {
    root,
    appdata: join(root, 'AppData', 'Roaming'),
    localappdata: join(root, 'AppData', 'Local'),
    temp: join(root, 'Temp'),
  };
  sandbox.settingsFile = join(sandbox.appdata, 'Tessivo', 'settings.toml');
  for (const dir of [sandbox.localappdata, sandbox.temp, join(sandbox.appdata, 'Tessivo'), join(root, 'program')]) {
    mkdirSync(dir, { recursive: true });
  }
  copyFileSync(join(build, 'tessivo.exe'), join(root, 'program', 'tessivo.exe'));
  copyFileSync(join(build, 'tests', 'fake-webview', 'WebView2Loader.dll'), join(root, 'program', 'WebView2Loader.dll'));
  writeFileSync(sandbox.settingsFile, settings);
  const program = new Program(sandbox);
  program.start();
  return program;
}
