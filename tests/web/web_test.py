#!/usr/bin/env python3
"""The browser build against the native QA runner.

Serves the web build's folder on 127.0.0.1, opens it in headless Chromium with a QA script and checks
that the page's trace equals the native runner's trace for the same script and seed, and that the
page's shots match the native shots of the same moments within a small pixel bound. A second test buys
an item in the page, reloads it and checks that the item is still bought and the coins still paid.

    tests/web/web_test.py --web build-web/web --native build/hosts/chalkstorm --assets build/assets
"""
import argparse
import gzip
import http.server
import json
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATE = "2026-03-02"  # both runs read the same calendar day
# A pixel counts as different when a channel differs by more than this; a shot may have at most this
# share of different pixels (font hinting and rounding in the WebAssembly build).
CHANNEL_TOLERANCE = 8
MAX_DIFFERENT_SHARE = 0.002


def start_class(script):
    """The screen a scenario starts in, from its '# start: CLASS' header (the splash otherwise)."""
    for line in script.read_text().splitlines()[:3]:
        if line.startswith("# start:"):
            return line.split(":", 1)[1].strip()
    return "Scene_Splash"


# --- PNG decoding (8-bit RGB or RGBA, not interlaced: what both builds write) ------------------------

def read_png(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            channels = {2: 3, 6: 4}.get(colour)
            if depth != 8 or channels is None or interlace:
                raise ValueError(f"{path}: unsupported PNG layout")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b, c = prev[i], prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    # Drop alpha: the screen is opaque.
    pixels = bytearray()
    for line in rows:
        if channels == 3:
            pixels += line
        else:
            for i in range(0, stride, 4):
                pixels += line[i:i + 3]
    return width, height, bytes(pixels)


def different_share(a, b):
    (wa, ha, pa), (wb, hb, pb) = read_png(a), read_png(b)
    if (wa, ha) != (wb, hb):
        return 1.0
    different = 0
    for i in range(0, len(pa), 3):
        if (abs(pa[i] - pb[i]) > CHANNEL_TOLERANCE or abs(pa[i + 1] - pb[i + 1]) > CHANNEL_TOLERANCE
                or abs(pa[i + 2] - pb[i + 2]) > CHANNEL_TOLERANCE):
            different += 1
    return different / (wa * ha)


# --- the page server: the web folder, plus /report/NAME/... where the page posts its results ---------

class Reports:
    def __init__(self, folder):
        self.folder = folder
        self.done = {}
        self.lock = threading.Condition()

    def store(self, name, part, body):
        target = self.folder / name / part
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(body)
        if part == "done":
            with self.lock:
                self.done[name] = int(body.decode() or "1")
                self.lock.notify_all()

    def wait(self, name, seconds):
        with self.lock:
            self.lock.wait_for(lambda: name in self.done, timeout=seconds)
            return self.done.get(name)


class Control:
    """What a page's steps may ask the test's server (POST /control/NAME): cut the network (every GET is
    then dropped unanswered, as by a dead connection; the reports still come in), or run an action of the
    test, such as publishing a new build into the served folder."""

    def __init__(self, actions=None):
        self.offline = False
        self.dropped = []
        self.served = []  # the paths of the GETs answered, in order
        self.actions = {"offline": self.go_offline, **(actions or {})}

    def go_offline(self):
        self.offline = True


def serve(web, reports, control=None):
    control = control or Control()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=str(web), **kwargs)

        def do_GET(self):
            if control.offline:
                control.dropped.append(self.path)
                self.close_connection = True
                return
            control.served.append(urllib.parse.urlsplit(self.path).path)
            super().do_GET()

        def do_POST(self):
            if self.path.startswith("/control/") and self.path[len("/control/"):] in control.actions:
                control.actions[self.path[len("/control/"):]]()
                self.send_response(204)
                self.end_headers()
                return
            parts = urllib.parse.unquote(self.path).split("/", 3)
            if len(parts) != 4 or parts[1] != "report" or ".." in parts[3] or "/" in parts[2]:
                self.send_error(404)
                return
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            reports.store(parts[2], parts[3], body)
            self.send_response(204)
            self.end_headers()

        def log_message(self, *args):
            pass

    Handler.extensions_map = {**Handler.extensions_map, ".wasm": "application/wasm", ".qa": "text/plain",
                              ".webmanifest": "application/manifest+json"}
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# --- the two runners -----------------------------------------------------------------------------------

def native_run(args, script, shots, sets=()):
    command = [args.native, "--headless", "--assets", args.assets, "--seed", "1", "--date", DATE,
               "--start", start_class(script), "--script", str(script), "--trace", "-", "--shots", str(shots)]
    for s in sets:
        command += ["--set", s]
    out = subprocess.run(command, check=True, capture_output=True, text=True, timeout=600).stdout
    return out.splitlines()


def page_url(port, script_url, start, report, sets=(), extra=()):
    query = [("script", script_url), ("seed", "1"), ("date", DATE), ("start", start), ("report", report)]
    query += [("set", s) for s in sets] + list(extra)
    return f"http://127.0.0.1:{port}/index.html?" + urllib.parse.urlencode(query)


def browse(args, url, profile, reports, names, seconds=600):
    """Opens the page in headless Chromium until every named report is done; their exit codes."""
    chromium = subprocess.Popen(
        [args.chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--disable-extensions", f"--user-data-dir={profile}", "--autoplay-policy=no-user-gesture-required",
         url],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return [reports.wait(name, seconds) for name in names]
    finally:
        chromium.terminate()
        try:
            chromium.wait(10)
        except subprocess.TimeoutExpired:
            chromium.kill()


# --- the tests -----------------------------------------------------------------------------------------

def check_trace(name, native, page, failures):
    if native != page:
        first = next((i for i, (a, b) in enumerate(zip(native, page)) if a != b), min(len(native), len(page)))
        failures.append(f"{name}: the page's trace differs from the native one at line {first + 1}: "
                        f"native {native[first:first + 1]} page {page[first:first + 1]}")


def playthrough(args, server, reports, work, failures, scenario, shots_to_compare):
    name = scenario.stem
    script = ROOT / "tests" / "scenarios" / scenario.name
    native = native_run(args, script, work / "native" / name)
    [code] = browse(args, page_url(server.server_port, "qa/" + scenario.name, start_class(script), name),
                    work / ("profile-" + name), reports, [name])
    if code is None:
        failures.append(f"{name}: the page did not finish its QA run")
        return
    compare_with_native(work, name, native, name, shots_to_compare, failures)


def compare_with_native(work, native_name, native, report, shots_to_compare, failures):
    """The page's report against the native run of the same script: the trace line for line, and a few
    shots (spread over the run) within the pixel bound."""
    page = (work / "reports" / report / "trace").read_text().splitlines()
    check_trace(report, native, page, failures)
    shots = sorted(p.name for p in (work / "native" / native_name).glob("*.png"))
    picked = shots if shots_to_compare >= len(shots) else [
        shots[round(i * (len(shots) - 1) / (shots_to_compare - 1))] for i in range(shots_to_compare)]
    for shot in picked:
        page_shot = work / "reports" / report / "shots" / shot
        if not page_shot.exists():
            failures.append(f"{report}: the page took no shot {shot}")
            continue
        share = different_share(work / "native" / native_name / shot, page_shot)
        print(f"  {report}/{shot}: {share * 100:.3f}% of the pixels differ")
        if share > MAX_DIFFERENT_SHARE:
            failures.append(f"{report}/{shot}: {share * 100:.2f}% of the pixels differ from the native shot")
    print(f"{report}: {len(page)} trace lines, {len(picked)} shots compared")


def reload_keeps_purchase(args, server, reports, work, failures):
    buy, again = ROOT / "tests" / "web" / "store_buy.qa", ROOT / "tests" / "web" / "after_reload.qa"
    start = start_class(buy)
    second = page_url(server.server_port, "qa/" + again.name, start, "after-reload",
                      extra=[("settings", "keep")])
    first = page_url(server.server_port, "qa/" + buy.name, start, "buy", sets=["coin=500"],
                     extra=[("settings", "keep"), ("then", second)])
    codes = browse(args, first, work / "profile-reload", reports, ["buy", "after-reload"])
    if None in codes:
        failures.append(f"reload: the page did not finish both runs (exit codes {codes})")
        return
    saved = check_purchase_kept(work, "buy", "after-reload", "reload", failures)
    print(f"reload: bought, reloaded, still bought ({len(saved)} saved keys)")


def check_purchase_kept(work, buy_report, after_report, name, failures):
    """The note bought in `buy_report` paid 50 coins and is still bought, and paid, in `after_report`."""
    bought = (work / "reports" / buy_report / "trace").read_text().splitlines()
    if not any(line.endswith(" save coin 450") for line in bought) or \
            not any(line.endswith(" save note1 50") for line in bought):
        failures.append(f"{name}: the purchase did not pay 50 coins for the note: " + " | ".join(bought))
    kept = json.loads((work / "reports" / after_report / "settings-at-start").read_text())
    # "key=value CHECK" lines: the value is the first word after the "=".
    saved = {key: (rest.split() or [""])[0]
             for key, rest in (line.split("=", 1) for line in kept.get("settings.txt", "").splitlines()
                               if "=" in line)}
    if saved.get("coin") != "450" or saved.get("note1") != "50":
        failures.append(f"{name}: after the reload the saved progress is {kept!r}")
    after = (work / "reports" / after_report / "trace").read_text().splitlines()
    if any(" save coin " in line for line in after):
        failures.append(f"{name}: the note was sold again after the reload: " + " | ".join(after))
    return saved


def node_websocket_flag():
    """Node 20 needs --experimental-websocket for its WebSocket; other versions refuse or ignore the flag."""
    probe = subprocess.run(["node", "--experimental-websocket", "-e", "0"], capture_output=True)
    return ["--experimental-websocket"] if probe.returncode == 0 else []


def played_by_a_player(args, server, work, failures, device):
    """The game itself in the page (not the QA runner): mouse clicks through the menus into level 1,
    then the browser's back button, which must act as the game's back key and keep the page."""
    name, size, pixel_ratio = device
    out = work / ("page-" + name)
    result = subprocess.run(
        ["node", *node_websocket_flag(), str(ROOT / "tests" / "web" / "play-page.mjs"),
         f"http://127.0.0.1:{server.server_port}/index.html", str(out),
         str(ROOT / "tests" / "web" / "page_play.steps"), size],
        capture_output=True, text=True, timeout=300, env={**os.environ, "CHALK_PAGE_DPR": str(pixel_ratio)})
    log = result.stdout + result.stderr
    if result.returncode != 0 or "exception:" in log:
        failures.append(f"page {name}: the played page failed: " + log[-2000:])
        return
    if 'eval: "/index.html' not in log:
        failures.append(f"page {name}: the browser's back button left the page: " + log[-500:])
    # Each step shows another screen: the clicks reached the game and the back key took it home.
    steps = ["page_home", "page_bonus", "page_map", "page_level1", "page_level1_back"]
    for before, after in zip(steps, steps[1:]):
        share = different_share(out / (before + ".png"), out / (after + ".png"))
        if share < 0.2:
            failures.append(f"page {name}: {after} looks like {before} ({share * 100:.1f}% differs): the step did nothing")
    home_again = different_share(out / "page_home.png", out / "page_level1_back.png")
    escaped = different_share(out / "page_home.png", out / "page_map_escape.png")
    if escaped > 0.2:
        failures.append(f"page {name}: Escape did not lead home from the map ({escaped * 100:.1f}% differs from home)")
    if home_again > 0.2:
        failures.append(f"page {name}: the back key did not lead home from level 1 ({home_again * 100:.1f}% differs)")
    saved = [line for line in log.splitlines() if line.startswith("saved: ")] + ["saved: none"] * 2
    if "coin=100" not in saved[0]:
        failures.append(f"page {name}: the daily bonus's coins are not in IndexedDB: " + saved[0])
    if "coin=100" not in saved[1] or "taken from the journal" not in log:
        failures.append(f"page {name}: a save missing from IndexedDB did not come back after a reload: " + saved[1])
    if "tab: https://play.google.com/store/apps/developer?id=" not in log:
        failures.append(f"page {name}: \"moreGames\" opened no store tab: " + log[-800:])
    still = different_share(out / "page_hidden.png", out / "page_hidden_later.png")
    if still > 0:
        failures.append(f"page {name}: the hidden game went on ({still * 100:.2f}% changed in 2 s)")
    if different_share(out / "page_hidden_later.png", out / "page_shown.png") == 0:
        failures.append(f"page {name}: the game stood still after the page was shown again")
    print(f"page {name} ({size}, {pixel_ratio}x): played from the splash into level 1 and back home, "
          f"paused while hidden (shots in {out})")


def play_steps(args, server, work, name, steps, failures, size="540x960"):
    """Runs play-page.mjs on a steps file written from `steps`; its output, or None when it failed."""
    out = work / ("page-" + name)
    out.mkdir(parents=True, exist_ok=True)
    steps_file = out / "steps"
    steps_file.write_text("\n".join(steps) + "\n")
    result = subprocess.run(
        ["node", *node_websocket_flag(), str(ROOT / "tests" / "web" / "play-page.mjs"),
         f"http://127.0.0.1:{server.server_port}/index.html", str(out), str(steps_file), size],
        capture_output=True, text=True, timeout=600)
    log = result.stdout + result.stderr
    (out / "log").write_text(log)
    if result.returncode != 0 or "exception:" in log or "wait-for: timed out" in log:
        failures.append(f"{name}: the played page failed: " + log[-2000:])
        return None
    return log


def evals(log):
    """The values the steps' `eval` lines printed, in order."""
    return [json.loads(line[len("eval: "):]) for line in log.splitlines() if line.startswith("eval: ")]


def qa_path(script, report, sets=(), extra=()):
    """The page's address (relative to its folder) for a QA run of a script, reporting as `report`."""
    query = [("script", "qa/" + script.name), ("seed", "1"), ("date", DATE), ("start", start_class(script)),
             ("report", report)] + [("set", s) for s in sets] + list(extra)
    return "index.html?" + urllib.parse.urlencode(query)


FINISHED = "document.getElementById('status').textContent.startsWith('QA run finished')"
CONTROLLED = "navigator.serviceWorker.controller !== null && navigator.serviceWorker.controller.state === 'activated'"


def offline_play(args, work, failures):
    """The page loaded once, then the network cut: reloaded from its offline copy, the menus road and
    level 1 play to their end with the native traces, and a purchase made offline is still there after
    another reload. Chromium finds the page installable."""
    site = work / "site-offline"
    shutil.copytree(args.web, site)
    reports, control = Reports(work / "reports"), Control()
    server = serve(site, reports, control)
    menus, level1 = ROOT / "tests" / "scenarios" / "menus_road.qa", ROOT / "tests" / "scenarios" / "level1_playthrough.qa"
    buy, again = ROOT / "tests" / "web" / "store_buy.qa", ROOT / "tests" / "web" / "after_reload.qa"
    # One run after the other (each opens the next once its report and saves are done), the last to a
    # blank page.
    chain = qa_path(again, "offline-after-reload", extra=[("settings", "keep"), ("then", "about:blank")])
    chain = qa_path(buy, "offline-buy", sets=["coin=500"], extra=[("settings", "keep"), ("then", chain)])
    chain = qa_path(level1, "offline-level1", extra=[("then", chain)])
    chain = qa_path(menus, "offline-menus", extra=[("then", chain)])
    steps = [
        "wait-for " + CONTROLLED,
        "installable",
        "eval navigator.serviceWorker.controller.scriptURL",
        "eval caches.keys()",
        "post /control/offline",
        # The network is really gone: what the offline copy does not hold cannot be had.
        "eval fetch('not-in-the-build.txt').then(() => 'reached', () => 'unreachable')",
        "navigate " + chain,
        "wait-for location.href === 'about:blank'",
    ]
    try:
        log = play_steps(args, server, work, "offline", steps, failures)
    finally:
        server.shutdown()
    if log is None:
        return
    manifest = json.loads(next(l for l in log.splitlines() if l.startswith("manifest: "))[len("manifest: "):])
    installability = json.loads(next(l for l in log.splitlines() if l.startswith("installability: "))[len("installability: "):])
    if manifest.get("errors") or not str(manifest.get("url", "")).endswith("/chalkstorm.webmanifest"):
        failures.append(f"offline: the manifest has errors: {manifest}")
    if installability:
        failures.append(f"offline: Chromium finds the page not installable: {installability}")
    script_url, cache_names, probe = evals(log)
    if not script_url.endswith("/sw.js") or len(cache_names) != 1 or not cache_names[0].startswith("chalkstorm-"):
        failures.append(f"offline: no offline copy in control (worker {script_url}, caches {cache_names})")
    if probe != "unreachable" or not control.dropped:
        failures.append(f"offline: the network was not cut ({probe}; {len(control.dropped)} requests dropped)")
    for name in ["offline-menus", "offline-level1", "offline-buy", "offline-after-reload"]:
        if reports.done.get(name) is None:
            failures.append(f"offline: {name} did not finish without the network")
            return
    for script, report, shots in [(menus, "offline-menus", 0), (level1, "offline-level1", 4)]:
        native = native_run(args, script, work / "native" / report)
        compare_with_native(work, report, native, report, shots, failures)
    saved = check_purchase_kept(work, "offline-buy", "offline-after-reload", "offline", failures)
    print(f"offline: installable, then with the network cut ({len(control.dropped)} requests dropped): menus "
          f"road and level 1 as native, a purchase kept across a reload ({len(saved)} saved keys)")


def new_build_taken_at_next_start(args, work, failures):
    """A new build published while the game is installed: the page says it is ready and keeps the old
    one until the next start, which takes the new one whole (one cache, the new build's). A build whose
    files do not all match their list (a publication half done) is refused and the installed one stays."""
    site = work / "site-update"
    shutil.copytree(args.web, site)

    def regenerate():
        subprocess.run(["cmake", f"-DDIR={site}", f"-DTEMPLATE={ROOT / 'hosts' / 'web' / 'page' / 'sw.js'}",
                        "-P", str(ROOT / "hosts" / "web" / "OfflineCache.cmake")], check=True, capture_output=True)

    def publish():  # a new build: one file changed, and its list made again as the build makes it
        with open(site / "chalkstorm-page.js", "a") as f:
            f.write("// published again\n")
        regenerate()

    half_published = []

    def publish_half():  # a build listed, then one of its files still the old one when the page looks
        page_js = site / "chalkstorm-page.js"
        kept = page_js.read_text()
        page_js.write_text(kept + "// published a third time\n")
        regenerate()
        page_js.write_text(kept)
        half_published.append(len(control.served))

    reports, control = Reports(work / "reports"), Control({"publish": publish, "publish-half": publish_half})
    server = serve(site, reports, control)
    page_js_is_new = "eval fetch('chalkstorm-page.js').then((r) => r.text()).then((t) => t.includes('published again'))"
    steps = [
        "wait-for " + CONTROLLED,
        "eval caches.keys()",
        "post /control/publish",
        "reload",
        "wait-for document.getElementById('notice').classList.contains('shown')",
        "eval document.getElementById('notice').textContent",
        page_js_is_new,
        "eval caches.keys()",
        # The next start takes the new build: the page reloads itself once into it and the old cache goes.
        # Waited for rather than timed, so a loaded machine does not read the page before its switch.
        "reload",
        "wait-for " + CONTROLLED + " && Module.chalkFirstFrameMs > 0"
        " && (await (await fetch('chalkstorm-page.js')).text()).includes('published again')"
        " && (await caches.keys()).length === 1",
        page_js_is_new,
        "eval caches.keys()",
        "post /control/publish-half",
        "reload",
        # The worker's try at the half-published build (its list, then the file that disagrees, twice).
        "wait 10",
        "eval navigator.serviceWorker.getRegistration().then((r) => [!!r.installing, !!r.waiting])",
        "reload",
        "wait-for " + CONTROLLED + " && Module.chalkFirstFrameMs > 0",
        page_js_is_new,
        "eval caches.keys()",
    ]
    try:
        log = play_steps(args, server, work, "update", steps, failures)
    finally:
        server.shutdown()
    if log is None:
        return
    first, notice, old_page, both, new_page, taken, pending, still_new, still = evals(log)
    if "new version" not in notice:
        failures.append(f"update: the page did not say a new version is ready ({notice!r})")
    if old_page or len(both) != 2 or first[0] not in both:
        failures.append(f"update: before the next start the old build should serve, beside the new one "
                        f"(new file served: {old_page}, caches {both})")
    if not new_page or len(taken) != 1 or taken[0] == first[0] or taken[0] not in both:
        failures.append(f"update: the next start did not take the new build whole (new file served: "
                        f"{new_page}, caches {taken})")
    # The new list was read and the file it disagrees with asked for twice (revalidated, then from the
    # server), before the build was given up.
    after_half = control.served[half_published[0]:] if half_published else []
    if "/sw.js" not in after_half or after_half.count("/chalkstorm-page.js") < 2:
        failures.append(f"update: the half-published build was never tried: {after_half}")
    if pending != [False, False] or not still_new or still != taken:
        failures.append(f"update: a half-published build was not refused (waiting/installing {pending}, "
                        f"caches {still}, installed build serving: {still_new})")
    print(f"update: told, taken at the next start ({first[0]} -> {taken[0]}), a half-published build refused")


def packed_data(args, failures):
    """The page's data holds every file the game may open and none of the single pictures an atlas holds;
    the download and what gzip makes of it."""
    listing = (args.web / "chalkstorm.js").read_text()
    packed = {name[len("/assets/"):] for name in re.findall(r'"filename":\s*"(/assets/[^"]+)"', listing)}
    assets = pathlib.Path(args.assets)
    in_atlases = set()
    for description in assets.glob("*.atlas"):
        in_atlases |= {line.split()[1] for line in description.read_text().splitlines() if line.startswith("picture ")}
    built = {p.relative_to(assets).as_posix() for p in assets.rglob("*") if p.is_file()}
    if packed & in_atlases:
        failures.append(f"data: {len(packed & in_atlases)} single pictures packed that an atlas holds, e.g. "
                        f"{sorted(packed & in_atlases)[:3]}")
    if built - in_atlases - packed:
        failures.append(f"data: files the game reads are not packed: {sorted(built - in_atlases - packed)[:5]}")
    if not in_atlases:
        failures.append("data: no atlas descriptions found in " + str(assets))
    total, compressed = 0, 0
    for name in ["index.html", "chalkstorm-page.js", "chalkstorm-offline.js", "chalkstorm.js", "chalkstorm.wasm",
                 "chalkstorm.data", "loading.jpg"]:
        data = (args.web / name).read_bytes()
        total += len(data)
        compressed += len(gzip.compress(data, 9))
    print(f"data: {len(packed)} files packed, {len(in_atlases)} single pictures left out; the page downloads "
          f"{total:,} bytes, {compressed:,} with gzip -9")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--web", type=pathlib.Path, default=ROOT / "build-web" / "web")
    parser.add_argument("--native", default=str(ROOT / "build" / "hosts" / "chalkstorm"))
    parser.add_argument("--assets", default=str(ROOT / "build" / "assets"))
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--keep", type=pathlib.Path, help="keep the shots and traces in this folder")
    parser.add_argument("--all-levels", action="store_true", help="every playthrough, not only level 1")
    args = parser.parse_args()

    work = args.keep or pathlib.Path(tempfile.mkdtemp(prefix="chalk-web-test-"))
    work.mkdir(parents=True, exist_ok=True)
    reports = Reports(work / "reports")
    server = serve(args.web, reports)
    failures = []
    scenarios = [("menus_road.qa", 0), ("level1_playthrough.qa", 4)]
    if args.all_levels:
        scenarios += [(p.name, 2) for p in sorted((ROOT / "tests" / "scenarios").glob("*_playthrough.qa"))
                      if p.name != "level1_playthrough.qa"]
    try:
        packed_data(args, failures)
        for scenario, shots in scenarios:
            playthrough(args, server, reports, work, failures, pathlib.Path(scenario), shots)
        reload_keeps_purchase(args, server, reports, work, failures)
        # A desktop window wider than the game, and a phone (taller, three pixels a point, touch).
        for device in [("desktop", "900x700", 1), ("phone", "390x844", 3)]:
            played_by_a_player(args, server, work, failures, device)
        offline_play(args, work, failures)
        new_build_taken_at_next_start(args, work, failures)
    finally:
        server.shutdown()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL " + f, file=sys.stderr)
    print("web tests: " + ("all passed" if not failures else f"{len(failures)} failed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
