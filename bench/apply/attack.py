"""The attack rounds of bench/apply/attack.sh: sequora-cli killed at timed moments and at the Nth
rename, record write and sync of a run and of its undo, runs and undos of the same files at
once, and crafted records; after each round every file must be under its own name (or, for two
at once, under one of its names) with its own content, no temporary name left, and every record
must tell what happened."""
import itertools
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import time

cli, work = sys.argv[1], sys.argv[2]
kinds = os.environ.get("KINDS", "timed nth concurrent crafted").split()
rounds = int(os.environ.get("ROUNDS", "10"))
count = int(os.environ.get("COUNT", "20000"))
nth_count = int(os.environ.get("NTH_COUNT", "300"))
nth_every = int(os.environ.get("NTH_EVERY", "1"))
seed = int(os.environ["SEED"]) if os.environ.get("SEED") else random.randrange(1 << 30)
rng = random.Random(seed)
problems = []
tally = {}


def note(kind, what=1):
    tally[kind] = tally.get(kind, 0) + what


def fail(text):
    problems.append(text)
    print("  PROBLEM: " + text, flush=True)


def env_for(state):
    return dict(os.environ, XDG_STATE_HOME=state)


def run(args, state, **extra):
    return subprocess.run([cli] + args, env=env_for(state), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, errors="replace", **extra)


def fresh(name):
    path = os.path.join(work, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def make(folder, names):
    for name in names:
        with open(os.path.join(folder, name), "w") as f:
            f.write(name)


def listing(folder, names, path):
    with open(path, "w") as f:
        f.writelines(os.path.join(folder, n) + "\n" for n in names)
    return path


def temporaries(folder):
    return sorted(n for n in os.listdir(folder) if n.startswith(".sequora-"))


def check_back(folder, names, what, contents=None):
    """Every file under its own old name with its own content (its name, or as `contents`
    says), and nothing else there."""
    have = sorted(os.listdir(folder))
    if have != sorted(names):
        extra = sorted(set(have) - set(names))[:5]
        missing = sorted(set(names) - set(have))[:5]
        fail(f"{what}: not every file back (missing {missing}, extra {extra})")
        return False
    for name in names:
        with open(os.path.join(folder, name)) as f:
            if f.read() != (contents[name] if contents else name):
                fail(f"{what}: {name} does not hold its own content")
                return False
    return True


def runs_folder(state):
    return os.path.join(state, "sequora", "runs")


def records(state):
    folder = runs_folder(state)
    if not os.path.isdir(folder):
        return []
    return sorted(os.path.join(folder, n) for n in os.listdir(folder)
                  if n.startswith("run-") and n.endswith(".jsonl"))


def numbered_args(safe):
    args = ["--apply", "--count", "0", "--base", "   ", "--spaces", "keep", "--pad", "1"]
    return args + ["--order", "safe" if safe else "list"]


# ---- timed kills: SIGKILL at a random moment of a run, then its undo ----------------------

def timed():
    print(f"timed kills: {rounds} rounds of {count:,} files", flush=True)
    durations = {}
    for r in range(rounds):
        safe = r % 2 == 1
        folder, state = fresh(f"timed-{r}"), os.path.join(work, f"timed-state-{r}")
        shutil.rmtree(state, ignore_errors=True)
        names = [f"{k}.dat" for k in range(1, count + 1)] if safe else \
            [f"src-{k:07d}.dat" for k in range(1, count + 1)]
        make(folder, names)
        args = numbered_args(safe) + (["--start", "2", "--sort", "natural"] if safe else []) + \
            ["--files-from", listing(folder, names, os.path.join(work, "list"))]
        if safe not in durations:  # how long a whole run takes here, once for each kind
            start = time.perf_counter()
            run(args, state)
            durations[safe] = time.perf_counter() - start
            shutil.rmtree(state)
            shutil.rmtree(folder)
            os.makedirs(folder)
            make(folder, names)
        delay = rng.uniform(0.0, 1.1 * durations[safe])
        proc = subprocess.Popen([cli] + args, env=env_for(state), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        deadline = time.perf_counter() + delay
        while time.perf_counter() < deadline and proc.poll() is None:
            pass
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        note("timed kills")
        if proc.returncode == -signal.SIGKILL:
            note("timed kills that landed in the run")
        undo = run(["--undo", "--apply", "--no-wait"], state) if records(state) else None
        if undo and undo.returncode not in (0, 2):
            fail(f"timed round {r}: undo exit {undo.returncode}: {undo.stderr[-300:]}")
        check_back(folder, names, f"timed round {r} ({'safe' if safe else 'list'}, "
                                  f"killed after {delay * 1000:.0f} ms)")
        shutil.rmtree(folder)
        shutil.rmtree(state, ignore_errors=True)


# ---- kills at the Nth rename, record write and sync ----------------------------------------

def strace_kill(args, state, syscall, nth, path=None):
    """Runs sequora-cli under strace, killed by SIGKILL at the nth call of `syscall` (only those
    that reach `path`, when given); True when it was killed."""
    trace = ["strace", "-f", "-o", "/dev/null", "-e", f"trace={syscall}",
             "-e", f"inject={syscall}:signal=KILL:when={nth}"]
    if path:
        trace += ["-P", path]
    result = subprocess.run(trace + [cli] + args, env=env_for(state), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    killed = result.returncode in (128 + signal.SIGKILL, -signal.SIGKILL)
    if not killed and result.returncode not in (0, 1):
        note(f"ended otherwise (exit {result.returncode})")
    return killed


def nth():
    if not shutil.which("strace"):
        fail("strace is missing: the kills at the Nth call were not made")
        return
    print(f"kills at the Nth call: runs and undos of {nth_count} files", flush=True)
    names = [f"{k}.dat" for k in range(1, nth_count + 1)]
    renames = nth_count + nth_count // 2 + 1  # the most a run or its undo makes (a swap)
    # What is killed (the run, or its undo), at which call, at which numbers of calls; a record
    # write is one that reaches the record.
    plans = [
        ("run at its Nth rename", False, "renameat2", range(1, renames + 1, nth_every)),
        ("run at its Nth record write", False, "write", range(1, 6)),
        ("run at its record's Nth sync", False, "fdatasync", range(1, 3)),
        ("run at its folder's Nth sync", False, "fsync", range(1, 3)),
        ("undo at its Nth rename", True, "renameat2", range(1, renames + 1, 3 * nth_every)),
        ("undo at its Nth record write", True, "write", range(1, 6)),
        ("undo at its record's Nth sync", True, "fdatasync", range(1, 3)),
    ]
    for label, undo_killed, syscall, points in plans:
        killed = 0
        spared = []  # the calls that were past the program's last one
        for safe in (False, True):
            for n in points:
                what = f"{label}, N = {n} ({'a safe-order swap' if safe else 'list order'})"
                folder = fresh("nth")
                state = os.path.join(work, "nth-state")
                shutil.rmtree(state, ignore_errors=True)
                os.makedirs(runs_folder(state))
                make(folder, names)
                order = names[::-1] if safe else names
                args = numbered_args(safe) + ["--sort", "given", "--files-from",
                                              listing(folder, order, os.path.join(work, "list"))]
                if not safe:
                    args += ["--base", "new"]
                record = os.path.join(runs_folder(state), "run-00000001.jsonl")
                path = record if syscall == "write" else None
                if undo_killed:
                    if run(args, state).returncode != 0:
                        fail(f"{what}: the run failed")
                    hit = strace_kill(["--undo", "--apply"], state, syscall, n, path)
                else:
                    hit = strace_kill(args, state, syscall, n, path)
                killed += hit
                if not hit:
                    spared.append(f"{'s' if safe else 'l'}{n}")
                if records(state):
                    # The run named: an undo killed after its last rename took it back whole.
                    undo = run(["--undo", "--apply", "--no-wait", "1"], state)
                    if undo.returncode != 0:
                        fail(f"{what}: the next undo exit {undo.returncode}: {undo.stderr[-300:]}")
                check_back(folder, names, what)
        note(f"kills: {label}", killed)
        print(f"  {label}: {killed} kills; not killed (l: list order, s: swap) at "
              f"{' '.join(spared[:12])}{' ...' if len(spared) > 12 else ''}", flush=True)
    # Names of one file (hard links) swapped among themselves: two files of three names each,
    # numbered in reverse, so that 1 and 6 (one file) swap, 2 and 5 (the two files), 3 and 4.
    names = [f"{k}.jpg" for k in range(1, 7)]
    contents = {n: "x" if n in ("1.jpg", "2.jpg", "6.jpg") else "y" for n in names}
    killed = 0
    for n in range(1, 10):
        what = f"hard links swapped, killed at rename {n}"
        folder = fresh("nth")
        state = os.path.join(work, "nth-state")
        shutil.rmtree(state, ignore_errors=True)
        make(folder, ["1.jpg", "3.jpg"])
        for name in names:
            first = "1.jpg" if contents[name] == "x" else "3.jpg"
            if name != first:
                os.link(os.path.join(folder, first), os.path.join(folder, name))
        for first in ("1.jpg", "3.jpg"):
            with open(os.path.join(folder, first), "w") as f:
                f.write(contents[first])
        args = numbered_args(True) + ["--sort", "given"] + \
            [os.path.join(folder, m) for m in names[::-1]]
        killed += strace_kill(args, state, "renameat2", n)
        if records(state):
            undo = run(["--undo", "--apply", "--no-wait", "1"], state)
            if undo.returncode != 0:
                fail(f"{what}: the next undo exit {undo.returncode}: {undo.stderr[-300:]}")
        check_back(folder, names, what, contents)
    note("kills: hard links swapped, at their Nth rename", killed)
    print(f"  hard links swapped: {killed} kills", flush=True)


# ---- two at once -----------------------------------------------------------------------------

def identities(folder):
    """name -> inode of what the folder holds."""
    return {n: os.lstat(os.path.join(folder, n)).st_ino for n in os.listdir(folder)}


def record_ops(path):
    """The operations a record tells, in the order they are written: the run, then each undo;
    each as (kind, {ordinal: (old, new, temp, inode)}, failed ordinals, end counts)."""
    rows, ops = [], []
    current = None
    folder_device = {}
    with open(path, "rb") as f:
        for raw in f:
            if not raw.endswith(b"\n"):
                break
            line = raw.decode("utf-8", "surrogateescape").strip()
            if not line:
                continue
            value = json.loads(line)
            if isinstance(value, list):
                inode = value[4] if not isinstance(value[4], list) else value[4][1]
                rows.append((value[2], value[3], value[8] if len(value) > 8 else "", inode))
                continue
            key = next(iter(value))
            if key == "journal":
                current = {"kind": "run", "failed": set(), "end": None}
                ops.append(current)
            elif key == "folder":
                folder_device[value["folder"]] = value["device"]
            elif key == "failed":
                current["failed"].add(value["failed"])
            elif key == "end":
                current["end"] = value
            elif key == "undo":
                current = {"kind": "undo", "failed": set(), "end": None}
                ops.append(current)
            elif key == "undo_failed":
                current["failed"].add(value["undo_failed"])
            elif key == "undo_end":
                current["end"] = value
    for op in ops:
        op["rows"] = rows
    return ops


def replay(state, ops):
    """Applies what the records say each operation did to `state` (name -> inode); None when a
    record says something the state at that point denies."""
    state = dict(state)
    for op in ops:
        rows, failed = op["rows"], op["failed"]
        if op["end"] is None:
            return None  # every op here ran to its end
        if op["kind"] == "run":
            moved = [(old, new, inode) for k, (old, new, temp, inode) in enumerate(rows)
                     if k not in failed]
            if any(state.get(old) != inode for old, new, inode in moved):
                return None
            for old, new, inode in moved:
                del state[old]
            for old, new, inode in moved:
                if new in state:
                    return None
                state[new] = inode
            if op["end"]["renamed"] != len(moved):
                return None
        else:
            # Moved back at once, as a swap must be: every source goes, then every old name comes.
            back = []
            for k, (old, new, temp, inode) in enumerate(rows):
                if k in failed or state.get(old) == inode:
                    continue
                if state.get(new) != inode:
                    return None
                back.append((old, new, inode))
            for old, new, inode in back:
                del state[new]
            for old, new, inode in back:
                if old in state:
                    return None
                state[old] = inode
            if op["end"]["renamed"] != len(back):
                return None
    return state


def concurrent():
    print(f"two at once: 3 pairings, {rounds} rounds each, {count:,} files in a safe-order swap",
          flush=True)
    names = [f"{k}.dat" for k in range(1, count + 1)]
    partner = {n: names[len(names) - 1 - i] for i, n in enumerate(names)}
    for first, second in [("undo", "undo"), ("apply", "apply"), ("apply", "undo")]:
        waited = 0
        for r in range(rounds):
            what = f"{first} with {second}, round {r}"
            folder = fresh("together")
            state = os.path.join(work, "together-state")
            shutil.rmtree(state, ignore_errors=True)
            make(folder, names)
            start = identities(folder)
            # Numbered as given, in reverse: the first and the last swap names, and so on.
            swap = numbered_args(True) + ["--sort", "given", "--files-from",
                                          listing(folder, names[::-1], os.path.join(work, "list"))]
            if "undo" in (first, second) and run(swap, state).returncode != 0:
                fail(f"{what}: the run to undo failed")
            before = identities(folder)
            done = sum(len(record_ops(path)) for path in records(state))
            procs = [subprocess.Popen([cli] + (swap if kind == "apply" else ["--undo", "--apply"]),
                                      env=env_for(state), stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, text=True)
                     for kind in (first, second)]
            errors = [p.communicate()[1] for p in procs]
            waited += any("waiting for" in e for e in errors)
            for proc, err, kind in zip(procs, errors, (first, second)):
                allowed = (0, 1) if kind == "apply" else (0, 1, 2)
                if proc.returncode not in allowed or "cannot" in err:
                    fail(f"{what}: {kind} exit {proc.returncode}: {err[-300:]}")
            left = temporaries(folder)
            if left:
                fail(f"{what}: temporary names left: {left[:5]}")
            now = identities(folder)
            names_of = {ino: {n, partner[n]} for n, ino in start.items()}
            if len(now) != len(names) or any(n not in names_of[ino] for n, ino in now.items()):
                fail(f"{what}: a file is under a name that is none of its own")
            # Every record true: what the records say the two did, replayed in one of the
            # orders they could have taken, gives what the folder holds.
            # The ops made before the two come first in the first record.
            ops = [op for path in records(state) for op in record_ops(path)][done:]
            if not any(replay(before, list(order)) == now for order in itertools.permutations(ops)):
                fail(f"{what}: the records do not tell what the folder holds")
            note("rounds two at once")
        note(f"two at once, {first} with {second}: one waited for the other", waited)
        print(f"  {first} with {second}: {rounds} rounds, one waited for the other in {waited}",
              flush=True)


# ---- crafted records -------------------------------------------------------------------------

def crafted():
    print("crafted records", flush=True)
    folder = fresh("crafted")
    outside = fresh("crafted-outside")
    state = os.path.join(work, "crafted-state")
    make(outside, ["victim.txt"])
    victim = os.path.join(outside, "victim.txt")
    st_folder = os.stat(folder)
    st_victim = os.stat(victim)

    def record(rows, extra="", name="run-00000001.jsonl", head_rows=None):
        shutil.rmtree(state, ignore_errors=True)
        os.makedirs(runs_folder(state), mode=0o700)
        os.chmod(os.path.join(state, "sequora"), 0o700)
        head = {"journal": "sequora-run", "version": 2, "id": "1", "seq": 1,
                "started": "2026-12-15T17:46:32Z", "order": "list",
                "rows": len(rows) if head_rows is None else head_rows, "folders": 1,
                "row": ["index", "folder", "old", "new", "file", "size", "birth", "links", "temp"]}
        text = json.dumps(head) + "\n"
        text += json.dumps({"folder": 0, "path": folder + "/", "device": st_folder.st_dev,
                            "id": st_folder.st_ino, "birth": 0}) + "\n"
        lines = [json.dumps(r, separators=(",", ":")) + "\n" for r in rows]
        text += "".join(lines)
        check = 0xcbf29ce484222325
        for b in "".join(lines).encode():
            check = ((check ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
        text += json.dumps({"check": f"{check:016x}", "rows": len(rows)}) + "\n"
        text += '{"end":"2026-12-15T17:46:33Z","renamed":%d,"unchanged":0,"failed":0}\n' % len(rows)
        path = os.path.join(runs_folder(state), name)
        fd = os.open(path, os.O_CREAT | os.O_WRONLY, 0o600)
        os.write(fd, (text + extra).encode())
        os.close(fd)

    victim_row = [0, 0, "taken.txt", "1.txt", st_victim.st_ino, st_victim.st_size, 0, 1]
    cases = [
        ("an undo's temporary name outside the folder", [victim_row],
         '\n{"undo":1,"started":"x","moves":1}\n{"undo_temp":0,"name":"../%s/victim.txt"}\n'
         % os.path.basename(outside)),
        ("an undo's temporary name that is an absolute path", [victim_row],
         '\n{"undo":1,"started":"x","moves":1}\n{"undo_temp":0,"name":"%s"}\n' % victim),
        ("a new name outside the folder",
         [[0, 0, "taken.txt", "../%s/victim.txt" % os.path.basename(outside), st_victim.st_ino,
           st_victim.st_size, 0, 1]], ""),
        ("an old name outside the folder",
         [[0, 0, "../%s/moved.txt" % os.path.basename(outside), "x.txt", 1, 1, 0, 1]], ""),
        ("a name with a NUL", [[0, 0, "a\u0000b", "x.txt", 1, 1, 0, 1]], ""),
        ("a temporary name outside the folder",
         [[0, 0, "taken.txt", "1.txt", st_victim.st_ino, st_victim.st_size, 0, 1,
           "../%s/victim.txt" % os.path.basename(outside)]], ""),
    ]
    for label, rows, extra in cases:
        record(rows, extra)
        result = run(["--undo", "--apply"], state)
        if result.returncode >= 128 or result.returncode < 0:
            fail(f"crafted, {label}: undo ended by a signal ({result.returncode})")
        if os.listdir(folder) or sorted(os.listdir(outside)) != ["victim.txt"]:
            fail(f"crafted, {label}: a file moved: {os.listdir(folder)} {os.listdir(outside)}")
            for moved in os.listdir(folder):  # back where it was, for the next case
                os.rename(os.path.join(folder, moved), victim)
        note("crafted records refused")
    # Files in the runs folder that are no records, and a number no run can take.
    record([], "", "run-18446744073709551615.jsonl")
    for other in ("notes.jsonl", "run-zz.jsonl", "RUN-00000003.jsonl"):
        fd = os.open(os.path.join(runs_folder(state), other), os.O_CREAT | os.O_WRONLY, 0o600)
        os.close(fd)
    make(folder, ["a.txt"])
    for k in range(3):
        result = run(numbered_args(False) + [os.path.join(folder, "a.txt")], state)
        if result.returncode != 0:
            fail(f"crafted, a run after a crafted name: exit {result.returncode}: "
                 f"{result.stderr[-300:]}")
        undo = run(["--undo", "--apply"], state)
        if undo.returncode != 0 or os.listdir(folder) != ["a.txt"]:
            fail(f"crafted, the undo of run {k + 1}: exit {undo.returncode}: {undo.stderr[-300:]}")
    left = sorted(os.listdir(runs_folder(state)))
    for other in ("notes.jsonl", "run-zz.jsonl", "RUN-00000003.jsonl",
                  "run-18446744073709551615.jsonl"):
        if other not in left:
            fail(f"crafted: {other} was removed from the runs folder")
    if [n for n in left if n.startswith("run-0")] != [f"run-0000000{k}.jsonl" for k in (1, 2, 3)]:
        fail(f"crafted: the runs are not numbered 1, 2, 3: {left}")
    note("crafted records refused", 1)
    # A record cut inside its rows after the run renamed: the undo says so.
    names = [f"f{k:04d}" for k in range(1000)]
    shutil.rmtree(state)
    folder = fresh("crafted")
    make(folder, names)
    run(numbered_args(False) + ["--files-from", listing(folder, names, os.path.join(work, "list"))],
        state)
    path = records(state)[0]
    with open(path) as f:
        kept = f.readlines()[:600]
    with open(path, "w") as f:
        f.writelines(kept)
    undo = run(["--undo", "--apply"], state)
    if undo.returncode != 1 or "cannot be read" not in undo.stderr:
        fail(f"crafted, a record cut inside its rows: undo exit {undo.returncode}, "
             f"{undo.stderr[-200:]}")
    note("crafted records refused")
    print(f"  {tally.get('crafted records refused', 0)} crafted records", flush=True)


print(f"attack rounds in {work} (SEED={seed})", flush=True)
for kind in kinds:
    {"timed": timed, "nth": nth, "concurrent": concurrent, "crafted": crafted}[kind]()
print()
for kind, n in tally.items():
    print(f"{kind}: {n}")
print(f"{len(problems)} problem(s)")
sys.exit(1 if problems else 0)
