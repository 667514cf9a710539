#!/usr/bin/env python3
"""Damage sweep: the real game (sanitizer build) on damaged copies of the demo
data folder, each case told apart by what the game did with it.

Every data file is truncated, zeroed in ranges, bit-flipped and deleted; the
boot list's lines are removed, doubled and garbled; pictures' header fields,
sounds, the save slot, the system file and the gallery record
(TAV_FILE.SAV) are damaged. Each case plays the same road as a clean run
(logo, title, slot 1 loaded, menus, a demo match) with pictures taken along
it, and ends in one of:

  refused      the start ended (exit 1 or 2) naming the damaged file or a
               label it holds
  named        the game went on and said so (standard error or LOG.TXT),
               naming the file or a label it holds
  shown        nothing said, the pictures differ as the case says the screens
               show it (a deleted slot is listed empty)
  harmless     nothing said, and every picture along the road is the clean
               run's, byte for byte (the damage is nowhere the road looks)
  SILENT       nothing said, and a picture differs: a fault
  UNNAMED      the start ended without naming what is damaged: a fault
  CRASH/HANG/MEMORY  a signal, a run past its time, a sanitizer report

Usage: scripts/damage_sweep.py [-j JOBS] [--kinds KIND,...] [--per-kind N] [--frames N] [--no-build] OUT_DIR
Prints one line per case and the table of outcomes by kind of damage; the
folders of the faults stay in OUT_DIR/cases. Takes minutes: not part of ./test.
"""
import argparse
import collections
import concurrent.futures
import os
import random
import shutil
import struct
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "test")
# Loads slot 1 from the title, as the tests' road does; TAV_MATCH starts a
# demo match once the menus open.
ROAD = "150 move 300 430\n152 click left\n175 move 640 90\n178 click left\n"
SHOTS = (60, 140, 260, 420)
SAVES = ("save slot", "system file", "gallery record")
FAULTS = ("SILENT", "UNNAMED", "CRASH", "HANG", "MEMORY")


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0]


def archive_entries(data):
    """(name, offset, size) of every directory entry of an archive, or []."""
    if len(data) < 64:
        return []
    count, dir_at = u32(data, 0x10), u32(data, 0x18)
    if count > 65535 or dir_at + 64 * count > len(data):
        return []
    out = []
    for i in range(count):
        e = dir_at + 64 * i
        name = data[e:e + 39].split(b"\0")[0].decode("ascii", "replace")
        out.append((name, u32(data, e + 0x2C), u32(data, e + 0x30)))
    return out


def texfile_record(data, off, size):
    """Where a container's image record starts, or None."""
    if size < 0x18 or data[off:off + 12] != b"CLS_TEXFILE\0":
        return None
    p = u32(data, off + 0x14)
    if p + 4 > size:
        return None
    rec = u32(data, off + p)
    return off + rec if rec + 0x70 <= size else None


class Case:
    def __init__(self, kind, what, target, change, shown=None):
        self.kind, self.what, self.target, self.change = kind, what, target, change
        # What the screens themselves show of the case, where a differing
        # picture is the game telling the player (an empty slot is listed so).
        self.shown = shown


def cases_for(demo, rng):
    """Every case: (kind, what, file, change(bytes) -> bytes or None to delete)."""
    out = []
    files = []
    for base, _, names in os.walk(demo):
        for n in sorted(names):
            rel = os.path.relpath(os.path.join(base, n), demo)
            if n == "tav" or n == "LOG.TXT" or n.endswith(".SAV"):
                continue
            files.append(rel)
    files.sort()

    def zero(a, b):
        return lambda d: d[:a] + bytes(max(0, min(b, len(d)) - a)) + d[b:]

    def flips(seed, n):
        def f(d):
            r = random.Random(seed)
            d = bytearray(d)
            for _ in range(n):
                if d:
                    i = r.randrange(len(d))
                    d[i] ^= 1 << r.randrange(8)
            return bytes(d)
        return f

    for rel in files:
        size = os.path.getsize(os.path.join(demo, rel))
        if rel.startswith("bgm/") and rel not in ("bgm/tav_title.ogg", "bgm/tav_btl_1.ogg"):
            # The music the road never plays (it plays the title's and the
            # first match's): one case each.
            out.append(Case("truncated", rel + " to half", rel, lambda d: d[: len(d) // 2]))
            continue
        out.append(Case("deleted", rel, rel, None))
        out.append(Case("truncated", rel + " to 0", rel, lambda d: b""))
        out.append(Case("truncated", rel + " to half", rel, lambda d: d[: len(d) // 2]))
        out.append(Case("truncated", rel + " less its last byte", rel, lambda d: d[:-1]))
        out.append(Case("zeroed", rel + " head 64", rel, zero(0, 64)))
        a = rng.randrange(max(1, size - size // 10))
        out.append(Case("zeroed", "%s tenth at %d" % (rel, a), rel, zero(a, a + max(1, size // 10))))
        out.append(Case("bit-flipped", rel + " 16 bits", rel, flips(rng.random(), 16)))

    # The boot list: each line removed, doubled and garbled.
    with open(os.path.join(demo, "TAV_BOOT.DAT"), "rb") as f:
        lines = f.read().split(b"\r\n")
    for i, line in enumerate(lines):
        if not line:
            continue
        def rebuilt(fn, i=i):
            return lambda d: b"\r\n".join(fn(list(lines), i))
        out.append(Case("list line", "line %d removed" % (i + 1), "TAV_BOOT.DAT",
                        rebuilt(lambda l, i: l[:i] + l[i + 1:])))
        out.append(Case("list line", "line %d doubled" % (i + 1), "TAV_BOOT.DAT",
                        rebuilt(lambda l, i: l[:i + 1] + l[i:])))
        out.append(Case("list line", "line %d garbled" % (i + 1), "TAV_BOOT.DAT",
                        rebuilt(lambda l, i: l[:i] + [bytes(c ^ 0x20 if c > 0x40 else c for c in l[i])] + l[i + 1:])))
    out.append(Case("list line", "the program named", "TAV_BOOT.DAT", lambda d: b"TAV\r\n" + d))

    # Pictures: header fields of a few containers of each archive.
    for arc in ("TAV_BASE.DAT", "TAV_TABLE.DAT", "TAV_FONT.DAT"):
        with open(os.path.join(demo, arc), "rb") as f:
            data = f.read()
        pics = [(n, o, s) for n, o, s in archive_entries(data) if texfile_record(data, o, s)]
        # The felt (the table archive's first picture) and the title art are
        # always among them: the road shows both.
        first = [p for p in pics if p[0] == "CID_TITLE"] or pics[:1]
        rest = [p for p in pics if p not in first]
        for name, off, size in first + rng.sample(rest, min(2 - len(first), len(rest))):
            rec = texfile_record(data, off, size)
            for field, at, n in (("storage", 0x30, 1), ("format", 0x31, 1), ("width", 0x1C, 4),
                                 ("height", 0x20, 4), ("record from its height", 0x20, 0x50),
                                 ("plane offsets", 0x48, 16)):
                out.append(Case("picture header", "%s %s %s" % (arc, name, field), arc,
                                zero(rec + at, rec + at + n)))
            out.append(Case("picture planes", "%s %s planes flipped" % (arc, name), arc,
                            lambda d, a=rec + 0x70, b=off + size: d[:a] + flips(a, 64)(d[a:b]) + d[b:]))
    # Texts: the font lists and the story files, zeroed in part.
    for arc, prefix in (("TAV_FONT.DAT", "DID_FONT"), ("TAV_BASE.DAT", "DID_MES")):
        with open(os.path.join(demo, arc), "rb") as f:
            data = f.read()
        for name, off, size in archive_entries(data):
            if name.startswith(prefix):
                a = off + rng.randrange(max(1, size - size // 10))
                out.append(Case("text", "%s %s tenth zeroed" % (arc, name), arc, zero(a, a + max(1, size // 10))))
    # Sounds: system sounds and voices zeroed, the menus' own sounds (the
    # road plays them) among them.
    for arc in ("TAV_SE.DAT", "TAV_VOI.DAT"):
        with open(os.path.join(demo, arc), "rb") as f:
            data = f.read()
        entries = archive_entries(data)
        played = [e for e in entries if e[0] in ("SEID_SYS_OK", "SEID_SYS_SEL")]
        for name, off, size in played + rng.sample([e for e in entries if e not in played], 3):
            out.append(Case("sound", "%s %s zeroed" % (arc, name), arc, zero(off, off + size)))

    # Saves: the slot, the system file, the gallery record.
    for name in ("TAV_001.SAV", "TAV_SYS.SAV", "TAV_FILE.SAV"):
        kind = {"TAV_001.SAV": "save slot", "TAV_SYS.SAV": "system file", "TAV_FILE.SAV": "gallery record"}[name]
        out.append(Case(kind, name + " deleted", name, None,
                        shown="SLOT1 データがありません" if name == "TAV_001.SAV" else None))
        out.append(Case(kind, name + " to half", name, lambda d: d[: len(d) // 2]))
        out.append(Case(kind, name + " first 4 KB zeroed", name, zero(0, 4096)))
        out.append(Case(kind, name + " zeroed whole", name, lambda d: bytes(len(d))))
        out.append(Case(kind, name + " 64 bits flipped", name, flips(rng.random(), 64)))
        out.append(Case(kind, name + " filled with 0xff", name, lambda d: b"\xff" * len(d)))
    return out


def run_game(folder, work, frames, timeout):
    """Plays the road in folder; (exit code or 'CRASH'/'HANG', output, log)."""
    with open(os.path.join(work, "input.txt"), "w") as f:
        f.write(ROAD)
    shots = ",".join("%d:%s" % (n, os.path.join(work, "shot_%d.png" % n)) for n in SHOTS if n < frames)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", TAV_D3D9_BACKEND="gl",
               ASAN_OPTIONS="detect_leaks=0", XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_RUNTIME_DIR=os.path.join(work, "runtime"), TAV_SEED="1", TAV_MATCH="0",
               TAV_FRAMES=str(frames), TAV_INPUT=os.path.join(work, "input.txt"), TAV_SHOT=shots)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    try:
        p = subprocess.run(["./tav"], cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=timeout)
        code = p.returncode if p.returncode >= 0 else "CRASH"
        out = p.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired as e:
        code, out = "HANG", (e.stdout or b"").decode("utf-8", "replace")
    log = ""
    try:
        with open(os.path.join(folder, "LOG.TXT"), "rb") as f:
            log = f.read().decode("cp932", "replace")
    except OSError:
        pass
    return code, out, log


def folder_for(demo, slot, into, case):
    """A game folder: the demo's files linked, the damaged one written anew."""
    os.makedirs(into)
    for base, dirs, names in os.walk(demo):
        rel = os.path.relpath(base, demo)
        os.makedirs(os.path.join(into, rel), exist_ok=True)
        for n in names:
            src = os.path.join(base, n)
            dst = os.path.join(into, rel, n)
            if n.endswith(".SAV"):
                shutil.copyfile(src, dst)
            else:
                os.link(src, dst)  # the program too: the game folder is the program's
    shutil.copyfile(slot, os.path.join(into, "TAV_001.SAV"))
    # The log on, so that what the game says goes to LOG.TXT too.
    sys_path = os.path.join(into, "TAV_SYS.SAV")
    with open(sys_path, "r+b") as f:
        f.seek(0x4D8)
        f.write(struct.pack("<I", 1))
    if case is None:
        return
    path = os.path.join(into, case.target)
    data = b""
    if os.path.exists(path):
        with open(path, "rb") as f:
            data = f.read()
        os.remove(path)  # a link into the demo folder: replaced, never written through
    if case.change is not None:
        with open(path, "wb") as f:
            f.write(case.change(data))


def names_of(demo, case):
    """The words a message about the case's file would use: the file's own
    name and every label it holds."""
    base = os.path.basename(case.target)
    words = {base, base.upper()}
    path = os.path.join(demo, case.target)
    if os.path.exists(path):
        with open(path, "rb") as f:
            data = f.read()
        words.update(n for n, _, _ in archive_entries(data) if len(n) > 3)
    if case.target == "TAV_BOOT.DAT":
        with open(path, "rb") as f:
            words.update(w.decode("ascii", "replace") for w in f.read().split() if w)
    return words


# The archive list's own progress lines on standard output name every
# archive of a run: they say nothing about damage.
# The game's log of its own saving names the save files whenever it writes
# them: that says nothing about damage either.
PROGRESS = ("<<", "ok :", "err:", "init:", "save:")


def said_lines(folder, out, log):
    """What a run said, less the archive list's progress, the game folder's
    path written GAME so that runs in different folders compare."""
    return [l.replace(folder, "GAME") for l in (out + "\n" + log).splitlines()
            if l.strip() and not l.startswith(PROGRESS)]


def judge(case, code, said, shots_same, words):
    """said: the lines of the run that the clean run did not say too (a
    clean run writes the saves' names to the log as it saves them)."""
    said = "\n".join(said)
    named = any(w in said for w in words)
    if code in ("CRASH", "HANG"):
        return code
    if "ERROR: AddressSanitizer" in said or "runtime error:" in said:
        return "MEMORY"
    if code != 0:
        return "refused" if named else "UNNAMED"
    if named:
        return "named"
    if shots_same:
        return "harmless"
    return "shown" if case.shown else "SILENT"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-j", type=int, default=4)
    ap.add_argument("--kinds", default="")
    ap.add_argument("--frames", type=int, default=430)
    ap.add_argument("--seed", type=int, default=101)
    ap.add_argument("--per-kind", type=int, default=0,
                    help="at most N cases of each kind, spread over its list (0: all)")
    ap.add_argument("--no-build", action="store_true", help="use build/test as it stands")
    ap.add_argument("out")
    a = ap.parse_args()
    out_dir = os.path.abspath(a.out)
    os.makedirs(out_dir, exist_ok=True)
    os.environ["ASAN_OPTIONS"] = "detect_leaks=0"  # the tools' own exits (fontconfig's cache)
    if not a.no_build:
        subprocess.run(["cmake", "--build", BUILD, "-j", str(a.j), "--target", "tav", "tav_demodata", "mksave"],
                       check=True, stdout=subprocess.DEVNULL)
    demo = os.path.join(out_dir, "demo")
    subprocess.run([os.path.join(BUILD, "tav_demodata"), demo, ROOT], check=True, stdout=subprocess.DEVNULL)
    shutil.copy2(os.path.join(BUILD, "tav"), os.path.join(demo, "tav"))
    slot = os.path.join(out_dir, "slot.sav")
    subprocess.run([os.path.join(BUILD, "mksave"), "menus", slot], check=True, stdout=subprocess.DEVNULL)

    cases_root = os.path.join(out_dir, "cases")
    shutil.rmtree(cases_root, ignore_errors=True)
    # A first run writes the gallery record, so that the cases damage a
    # record the game has written rather than none.
    first = os.path.join(cases_root, "first")
    folder_for(demo, slot, os.path.join(first, "game"), None)
    code, out, _ = run_game(os.path.join(first, "game"), first, a.frames, 300)
    if code != 0 or not os.path.exists(os.path.join(first, "game", "TAV_FILE.SAV")):
        sys.exit("the first run failed (%s):\n%s" % (code, out[-2000:]))
    shutil.copyfile(os.path.join(first, "game", "TAV_FILE.SAV"), os.path.join(demo, "TAV_FILE.SAV"))
    shutil.rmtree(first)
    clean = os.path.join(cases_root, "clean")
    folder_for(demo, slot, os.path.join(clean, "game"), None)
    code, out, log = run_game(os.path.join(clean, "game"), clean, a.frames, 300)
    if code != 0:
        sys.exit("the clean run failed (%s):\n%s" % (code, out[-2000:]))
    clean_said = set(said_lines(os.path.join(clean, "game"), out, log))
    base_shots = {}
    for n in SHOTS:
        p = os.path.join(clean, "shot_%d.png" % n)
        if os.path.exists(p):
            with open(p, "rb") as f:
                base_shots[n] = f.read()

    rng = random.Random(a.seed)
    cases = cases_for(demo, rng)
    if a.kinds:
        keep = set(a.kinds.split(","))
        cases = [c for c in cases if c.kind in keep]
        # In the order asked for, so that a sweep cut short has run those first.
        order = a.kinds.split(",")
        cases.sort(key=lambda c: order.index(c.kind))
    if a.per_kind:
        by_kind = collections.OrderedDict()
        for c in cases:
            by_kind.setdefault(c.kind, []).append(c)
        cases = []
        for group in by_kind.values():
            step = max(1.0, len(group) / a.per_kind)
            cases += [group[int(k * step)] for k in range(min(a.per_kind, len(group)))]

    def one(i_case):
        i, case = i_case
        work = os.path.join(cases_root, "%03d" % i)
        game = os.path.join(work, "game")
        folder_for(demo, slot, game, case)
        target = os.path.join(game, case.target)
        before = open(target, "rb").read() if os.path.exists(target) else None
        code, out, log = run_game(game, work, a.frames, 300)
        after = open(target, "rb").read() if os.path.exists(target) else None
        same = True
        for n, want in base_shots.items():
            p = os.path.join(work, "shot_%d.png" % n)
            got = open(p, "rb").read() if os.path.exists(p) else None
            same = same and got == want
        words = names_of(demo, case)
        said = [l for l in said_lines(game, out, log) if l not in clean_said]
        verdict = judge(case, code, said, same, words)
        # The line that names the damage, else the first one said.
        first = next((l for l in said if any(w in l for w in words)), said[0] if said else "")
        with open(os.path.join(work, "out.txt"), "w") as f:
            f.write(out)
        if verdict not in FAULTS:
            shutil.rmtree(work, ignore_errors=True)
        # A damaged save the game wrote over: said in the line, for the
        # reader to weigh (a clean run rewrites the saves too).
        rewritten = case.kind in SAVES and before != after
        return i, case, verdict, code, first, rewritten

    table = collections.OrderedDict()
    with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
        for i, case, verdict, code, first, rewritten in pool.map(one, enumerate(cases)):
            print("%03d %-15s %-9s exit %-5s %s%s | %s" % (i, case.kind, verdict, code, case.what,
                                                       " (rewritten)" if rewritten else "", first[:150]),
                  flush=True)
            table.setdefault(case.kind, collections.Counter())[verdict] += 1
    print()
    kinds = ("refused", "named", "shown", "harmless") + FAULTS
    print("| kind of damage | cases | " + " | ".join(kinds) + " |")
    print("|---|---|" + "---|" * len(kinds))
    total = collections.Counter()
    for kind, counts in table.items():
        total.update(counts)
        print("| %s | %d | %s |" % (kind, sum(counts.values()), " | ".join(str(counts[k]) for k in kinds)))
    print("| all | %d | %s |" % (sum(total.values()), " | ".join(str(total[k]) for k in kinds)))
    return 1 if any(total[k] for k in FAULTS) else 0


if __name__ == "__main__":
    sys.exit(main())
