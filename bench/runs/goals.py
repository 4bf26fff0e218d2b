"""The measures of bench/runs/goals.sh: each goal's commands in turns, medians and ratios."""
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import time

build, shm, disk = sys.argv[1:4]
cli = f"{build}/src/cli/sequora-cli"
floor = f"{build}/bench/apply/apply_floor"
goals = os.environ.get("GOALS", "0 1 2 3 4 5").split()
count = int(os.environ.get("COUNT", "100000"))
big = int(os.environ.get("BIG", "1000000"))
runs = int(os.environ.get("RUNS", "5"))
one_runs = int(os.environ.get("ONE_RUNS", "200"))
report = []


def say(line=""):
    print(line, flush=True)
    report.append(line)


def measure(command, env=None, expect=(0,)):
    """Wall seconds, CPU seconds (the command and what it waited for) and peak RSS in KiB. The
    figures come from /usr/bin/time: a child forked by this script would count the script's own
    memory in its peak."""
    figures = os.path.join(shm, "time.out")
    start = time.perf_counter()
    code = subprocess.call(["/usr/bin/time", "-q", "-f", "%U %S %M", "-o", figures, "bash", "-c", command],
                           stdout=subprocess.DEVNULL, env=env)
    wall = time.perf_counter() - start
    if code not in expect:
        sys.exit(f"exit {code}: {command}")
    user, system, peak = open(figures).read().split()[-3:]
    return wall, float(user) + float(system), int(peak)


def state_env(folder):
    env = dict(os.environ)
    env["XDG_STATE_HOME"] = folder
    return env


def make_files(folder, names):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in names:
        os.close(os.open(os.path.join(folder, name), os.O_CREAT | os.O_WRONLY, 0o644))


def names_in(folder):
    return sorted(os.listdir(folder))


def median_ratio(a, b):
    return statistics.median(x / y for x, y in zip(a, b))


def hyperfine(commands, runs_each, rounds=3, prepare=None):
    """Medians of hyperfine's wall times and mean CPU times (user + system; a loaded machine
    stretches the first, not the second), in seconds, the commands in turns over `rounds`
    calls."""
    times = {name: [] for name in commands}
    cpu = {name: [] for name in commands}
    out = os.path.join(shm, "hyperfine.json")
    for _ in range(rounds):
        args = ["hyperfine", "--style", "none", "-N", "--warmup", "5", "--runs",
                str(max(1, runs_each // rounds)), "--export-json", out]
        if prepare:
            args += ["--prepare", prepare]
        for name, command in commands.items():
            args += ["-n", name, command]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for result in json.load(open(out))["results"]:
            times[result["command"]].extend(result["times"])
            cpu[result["command"]].append(result["user"] + result["system"])
    return ({name: statistics.median(t) for name, t in times.items()},
            {name: statistics.median(c) for name, c in cpu.items()})


numbered_args = "--count 0 --base '   ' --pad 6 --spaces keep"


def goal0():
    folder = os.path.join(shm, "g0")
    paths = os.path.join(shm, "g0.paths")
    names = [f"src-{k:07d}.dat" for k in range(1, count + 1)]
    with open(paths, "w") as out:
        out.writelines(f"{folder}/{name}\n" for name in names)
    with open(os.path.join(shm, "g0.names"), "w") as out:
        out.writelines(f"{name}\n" for name in names)
    commands = {
        "sequora-cli --apply": f"'{cli}' --apply {numbered_args} --files-from '{paths}' >/dev/null",
        "floor (full paths)": f"'{floor}' --paths '{folder}'",
        "floor + identity check": f"'{floor}' --checked '{folder}'",
        "perl rename": f"cd '{folder}' && file-rename -e 'our $n; $_ = sprintf(\"%06d.dat\", ++$n)' <'{shm}/g0.names'",
        "mmv": f"cd '{folder}' && mmv -r 'src-?*.dat' '#2.dat'",
    }
    expected = [f"{k:06d}.dat" for k in range(1, count + 1)]
    wall = {name: [] for name in commands}
    cpu = {name: [] for name in commands}
    env = state_env(os.path.join(shm, "g0-state"))
    for round_ in range(runs + 1):  # the first round warms the caches
        for name, command in commands.items():
            make_files(folder, names)
            shutil.rmtree(env["XDG_STATE_HOME"], ignore_errors=True)
            os.sync()
            w, c, _ = measure(command, env)
            if names_in(folder) != expected:
                sys.exit(f"{name} did not give the numbered names")
            if round_ > 0:
                wall[name].append(w)
                cpu[name].append(c)
    base = "floor (full paths)"
    say(f"goal 0: --apply of {count:,} files in /dev/shm (median of {runs} rounds; ratio to the "
        f"floor, median of the rounds' ratios)")
    for name in commands:
        say(f"  {name:<22} wall {statistics.median(wall[name]) * 1000:8.0f} ms "
            f"{median_ratio(wall[name], wall[base]):5.2f}x   CPU "
            f"{statistics.median(cpu[name]) * 1000:8.0f} ms {median_ratio(cpu[name], cpu[base]):5.2f}x")
    say("  target: sequora-cli <= 1.10x the floor, below perl rename and mmv")


def big_fixture(form="src-{:07d}.dat", tag="big"):
    """BIG files in 10 folders of /dev/shm (named by `form`) and their paths shuffled,
    NUL-separated."""
    root = os.path.join(shm, tag)
    listing = os.path.join(shm, tag + ".paths0")
    if os.path.exists(listing):
        return root, listing
    paths = []
    for f in range(10):
        folder = os.path.join(root, f"d{f}")
        names = [form.format(k) for k in range(f * big // 10 + 1, (f + 1) * big // 10 + 1)]
        make_files(folder, names)
        paths.extend(f"{folder}/{name}" for name in names)
    random.Random(19).shuffle(paths)
    with open(listing, "w") as out:
        out.write("".join(f"{p}\0" for p in paths))
    return root, listing


def goal1():
    # Names without blanks and with them ("photo 0000001.jpg"): the names matter.
    for form, tag in (("src-{:07d}.dat", "big"), ("photo {:07d}.jpg", "photos")):
        goal1_of(form, tag)


def goal1_of(form, tag):
    root, listing = big_fixture(form, tag)
    folders = " ".join(f"'{root}/d{f}'" for f in range(10))
    commands = {
        "sequora-cli (plan)": f"cat '{listing}' | '{cli}' --null --files-from - {numbered_args} --pad 7 >/dev/null",
        "find -printf | sort": f"find {folders} -mindepth 1 -printf '%f %s %T@\\n' | sort >/dev/null",
    }
    cpu = {name: [] for name in commands}
    rss = {name: [] for name in commands}
    for round_ in range(runs + 1):
        for name, command in commands.items():
            _, c, r = measure(command)
            if round_ > 0:
                cpu[name].append(c)
                rss[name].append(r)
    say(f"goal 1: the plan of {big:,} shuffled paths in 10 folders from a pipe, named like "
        f"'{form.format(1)}' (median of {runs})")
    base = "find -printf | sort"
    for name in commands:
        peak = max(rss[name])
        say(f"  {name:<22} CPU {statistics.median(cpu[name]) * 1000:8.0f} ms "
            f"{median_ratio(cpu[name], cpu[base]):5.2f}x   peak RSS {peak / 1024:7.1f} MiB = "
            f"{peak * 1024 / big:5.0f} B per entry")
    say("  target: CPU <= 1.2x find | sort, <= 110 B per entry")


def record_of(state):
    runs_folder = os.path.join(state, "sequora", "runs")
    records = sorted(name for name in os.listdir(runs_folder) if name.endswith(".jsonl"))
    return os.path.join(runs_folder, records[-1])


def img_run(folder, state, n):
    """A run of n files IMG_000001.jpg ... in one folder, to "000001 - IMG_000001.jpg"."""
    names = [f"IMG_{k:06d}.jpg" for k in range(1, n + 1)]
    make_files(folder, names)
    paths = folder + ".paths"
    with open(paths, "w") as out:
        out.writelines(f"{folder}/{name}\n" for name in names)
    command = f"'{cli}' --apply --count 0 --base '' --pad 6 --spaces keep --files-from '{paths}'"
    return names, command


def goal2():
    folder = os.path.join(shm, "g2")
    state = os.path.join(shm, "g2-state")
    shutil.rmtree(state, ignore_errors=True)
    names, command = img_run(folder, state, count)
    measure(command + " >/dev/null", state_env(state))
    if names_in(folder)[0] != "000001 - IMG_000001.jpg":
        sys.exit("goal 2: unexpected new names")
    size = os.path.getsize(record_of(state))
    say(f"goal 2: the record of a {count:,}-file run in one folder: {size:,} bytes = "
        f"{size / count:.1f} B per row (target <= 90)")


def one_file(state, folder):
    os.makedirs(folder, exist_ok=True)
    for leftover in os.listdir(folder):
        os.remove(os.path.join(folder, leftover))
    open(os.path.join(folder, "a.dat"), "w").close()
    apply = f"{cli} --apply --count 0 --base '   ' --spaces keep {folder}/a.dat"
    back = f"sh -c 'mv {folder}/1.dat {folder}/a.dat 2>/dev/null; true'"
    return apply, back


def goal3():
    state = os.path.join(shm, "g3-state")
    folder = os.path.join(shm, "g3")
    apply, back = one_file(state, folder)
    trace = os.path.join(shm, "g3.strace")
    env = state_env(state)
    subprocess.run(["strace", "-f", "-o", trace, "-e", "trace=fsync,fdatasync,syncfs,sync,renameat2,rename,renameat",
                    "bash", "-c", apply + " >/dev/null"], check=True, env=env)
    before = after = 0
    renamed = False
    for line in open(trace):
        if re.search(r"\brename", line):
            renamed = True
        elif re.search(r"\b(fsync|fdatasync|syncfs|sync)\(", line):
            if renamed:
                after += 1
            else:
                before += 1
    subprocess.run(["bash", "-c", back], check=True)
    say(f"goal 3: a one-file --apply syncs {before} time(s) before its first rename (its record "
        f"and the runs folder) and {after} after it (target: none after)")
    os.environ["XDG_STATE_HOME"] = state
    t, c = hyperfine({"sequora-cli --apply": apply, "mv -n": f"mv -n {folder}/a.dat {folder}/1.dat"},
                     one_runs, rounds=6, prepare=back)
    say(f"  state on tmpfs: --apply {t['sequora-cli --apply'] * 1000:.2f} ms, mv -n "
        f"{t['mv -n'] * 1000:.2f} ms: {t['sequora-cli --apply'] / t['mv -n']:.2f}x (CPU "
        f"{c['sequora-cli --apply'] * 1000:.2f} ms against {c['mv -n'] * 1000:.2f} ms: "
        f"{c['sequora-cli --apply'] / c['mv -n']:.2f}x; target <= 1.3x)")
    disk_state = os.path.join(disk, "state")
    disk_folder = os.path.join(disk, "one")
    apply, back = one_file(disk_state, disk_folder)
    os.environ["XDG_STATE_HOME"] = disk_state
    t, _ = hyperfine({"sequora-cli --apply": apply,
                   "mv -n": f"mv -n {disk_folder}/a.dat {disk_folder}/1.dat",
                   "floor (synced record)": f"{floor} --synced {disk}/record {disk_folder}/a.dat {disk_folder}/1.dat"},
                  one_runs, rounds=6, prepare=back)
    extra = t["sequora-cli --apply"] - t["mv -n"]
    syncs = t["floor (synced record)"] - t["mv -n"]
    say(f"  state on a disk: --apply {t['sequora-cli --apply'] * 1000:.2f} ms, mv -n "
        f"{t['mv -n'] * 1000:.2f} ms, one synced record + rename {t['floor (synced record)'] * 1000:.2f} ms: "
        f"--apply costs {extra * 1000:.2f} ms more than mv -n, one file sync + one folder sync "
        f"{syncs * 1000:.2f} ms ({extra / syncs if syncs > 0 else float('nan'):.2f}x; target <= 1x)")
    del os.environ["XDG_STATE_HOME"]


def goal4():
    state = os.path.join(shm, "g4-state")
    folder = os.path.join(shm, "g4")
    shutil.rmtree(state, ignore_errors=True)
    _, command = img_run(folder, state, count)
    measure(command + " >/dev/null", state_env(state))
    source = record_of(state)
    head, _, rest = open(source, "rb").read().partition(b"\n")
    runs_folder = os.path.dirname(source)
    for seq in range(2, 101):
        line = re.sub(rb'"id":"1","seq":1,', f'"id":"{seq}","seq":{seq},'.encode(), head)
        path = os.path.join(runs_folder, f"run-{seq:08d}.jsonl")
        with open(os.open(path, os.O_CREAT | os.O_WRONLY | os.O_TRUNC, 0o600), "wb") as out:
            out.write(line + b"\n" + rest)
    listed = subprocess.run([cli, "--history"], env=state_env(state), capture_output=True, text=True)
    if listed.returncode != 0 or len(listed.stdout.splitlines()) != 101:
        sys.exit("goal 4: --history did not list the 100 runs")
    os.environ["XDG_STATE_HOME"] = state
    t, c = hyperfine({"history": f"{cli} --history", "version": f"{cli} --version"}, one_runs // 4)
    del os.environ["XDG_STATE_HOME"]
    say(f"goal 4: --history of 100 runs of {count:,} rows {t['history'] * 1000:.2f} ms, --version "
        f"{t['version'] * 1000:.2f} ms: {t['history'] / t['version']:.1f}x (CPU "
        f"{c['history'] / c['version']:.1f}x; target <= 10x)")


def on_terminal(command):
    """The command with its standard error on a terminal (its progress line shows)."""
    return f"script -qec \"{command} >/dev/null\" /dev/null >/dev/null"


def goal5():
    folder = os.path.join(shm, "g5")
    state = os.path.join(shm, "g5-state")
    env = state_env(state)
    wall = {"run": [], "undo": []}
    cpu = {"run": [], "undo": []}
    for round_ in range(runs + 1):
        shutil.rmtree(state, ignore_errors=True)
        names, command = img_run(folder, state, count)
        os.sync()
        w, c, _ = measure(on_terminal(command), env)
        if round_ > 0:
            wall["run"].append(w)
            cpu["run"].append(c)
        w, c, _ = measure(on_terminal(f"{cli} --undo --apply"), env)
        if names_in(folder) != names:
            sys.exit("goal 5: the undo did not give back every old name")
        if round_ > 0:
            wall["undo"].append(w)
            cpu["undo"].append(c)
    say(f"goal 5: --undo of a {count:,}-file run in /dev/shm beside the run (on a terminal, median of {runs})")
    for name in wall:
        say(f"  {name:<5} wall {statistics.median(wall[name]) * 1000:8.0f} ms "
            f"{median_ratio(wall[name], wall['run']):5.2f}x   CPU {statistics.median(cpu[name]) * 1000:8.0f} ms "
            f"{median_ratio(cpu[name], cpu['run']):5.2f}x")
    say("  target: the undo <= 1.2x the run")

    # The undo of a BIG-file run: its peak memory per row.
    root, listing = big_fixture()
    big_state = os.path.join(shm, "g5-big-state")
    shutil.rmtree(big_state, ignore_errors=True)
    env = state_env(big_state)
    measure(f"'{cli}' --apply --null --files-from '{listing}' {numbered_args} --pad 7 >/dev/null", env)
    _, c, rss = measure(f"'{cli}' --undo --apply >/dev/null", env)
    if not os.path.exists(f"{root}/d0/src-0000001.dat"):
        sys.exit("goal 5: the undo of the big run did not give back the old names")
    say(f"  undo of a {big:,}-file run: CPU {c:.1f} s, peak RSS {rss / 1024:.1f} MiB = "
        f"{rss * 1024 / big:.0f} B per row (target <= 150)")

    # One enormous damaged line in the record costs no more than its own length.
    small = max(1000, count // 10)
    peaks = {}
    for variant in ("plain", "enormous line"):
        vfolder = os.path.join(shm, "g5-" + variant.replace(" ", "-"))
        vstate = vfolder + "-state"
        shutil.rmtree(vstate, ignore_errors=True)
        _, command = img_run(vfolder, vstate, small)
        measure(command + " >/dev/null", state_env(vstate))
        record = record_of(vstate)
        line_bytes = 64 << 20
        if variant != "plain":
            lines = open(record, "rb").read().split(b"\n")
            lines[2 + small // 2] = b"[" + b"7" * line_bytes  # a row cut into a run of digits
            open(record, "wb").write(b"\n".join(lines))
        _, _, peaks[variant] = measure(f"'{cli}' --undo --apply >/dev/null", state_env(vstate), expect=(0, 1))
    grew = (peaks["enormous line"] - peaks["plain"]) * 1024
    say(f"  undo of {small:,} rows with one damaged line of {line_bytes >> 20} MiB: peak RSS "
        f"{peaks['enormous line'] / 1024:.1f} MiB against {peaks['plain'] / 1024:.1f} MiB without it "
        f"(+{grew / (1 << 20):.1f} MiB; target <= the line's length)")


for goal in goals:
    {"0": goal0, "1": goal1, "2": goal2, "3": goal3, "4": goal4, "5": goal5}[goal]()
    say()
print("=" * 72)
print("\n".join(report))
