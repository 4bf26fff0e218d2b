#!/usr/bin/env bash
# Kills `sequora-cli --apply` with SIGKILL at a random moment of its run, undoes the run from its
# journal alone and checks that every file is back under its old name with its own content.
# Rounds take turns between a run in list order (every file to a new numbered name) and a set
# renumbered in place with --order safe (each file to the next one's name: one long chain).
# Usage: bench/apply/kill_undo.sh [BUILD_DIR]   (default build/linux)
#   ROUNDS=20  COUNT=20000  DIR=/dev/shm (where the files are made)  SEED=random
# Exit 0 when no file was lost or left under another name in any round, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/linux}" && pwd)
cli="$build/src/cli/sequora-cli"
[ -x "$cli" ] || { echo "missing $cli: build $build first" >&2; exit 2; }
work=$(mktemp -d "${DIR:-/dev/shm}/sequora-kill-undo.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$cli" "$work" "${ROUNDS:-20}" "${COUNT:-20000}" "${SEED:-}" <<'PY'
import os, random, signal, subprocess, sys, time

cli, work, rounds, count, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
seed = int(seed) if seed else random.randrange(1 << 30)
rng = random.Random(seed)
print(f"{rounds} rounds of {count:,} files in {work} (SEED={seed})")

def make(folder, names):
    os.mkdir(folder)
    for name in names:
        with open(os.path.join(folder, name), "w") as f:
            f.write(name)

def cli_run(args, state):
    env = dict(os.environ, XDG_STATE_HOME=state)
    return subprocess.run([cli] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

def renamed_count(folder):
    """Files that are not under their own name (each file holds its own old name)."""
    away = 0
    for entry in os.listdir(folder):
        with open(os.path.join(folder, entry)) as f:
            away += f.read() != entry
    return away

def journal_made(state):
    runs = os.path.join(state, "sequora", "runs")
    return os.path.isdir(runs) and any(name.endswith(".jsonl") for name in os.listdir(runs))

def start_and_wait_for_journal(args, state):
    """Starts a run and returns it with the time its journal appeared (the renaming starts
    once the journal is on the disk)."""
    env = dict(os.environ, XDG_STATE_HOME=state)
    start = time.perf_counter()
    proc = subprocess.Popen([cli] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not journal_made(state) and proc.poll() is None:
        pass
    return proc, start

# One full run of each kind first, to learn how long its renaming takes here.
def renaming_time(args, state):
    proc, start = start_and_wait_for_journal(args, state)
    journal_at = time.perf_counter()
    if proc.wait() != 0:
        sys.exit("the full run failed")
    return time.perf_counter() - journal_at

losses = 0
killed_mid_run = 0
rows_restored = 0
for r in range(rounds):
    safe = r % 2 == 1
    folder = os.path.join(work, f"round-{r}")
    state = os.path.join(work, f"state-{r}")
    if safe:
        names = [f"{k:06d}.dat" for k in range(1, count + 1)]
        naming = ["--start", "2", "--order", "safe"]
    else:
        names = [f"src-{k:07d}.dat" for k in range(1, count + 1)]
        naming = []
    make(folder, names)
    listing = os.path.join(work, f"paths-{r}")
    with open(listing, "w") as f:
        f.writelines(os.path.join(folder, n) + "\n" for n in names)
    args = ["--apply", "--count", "0", "--base", "   ", "--pad", "6", "--spaces", "keep"] + naming + [
        "--files-from", listing]
    if r < 2:  # learn the duration of each kind of run, then start again from fresh files
        if safe: safe_time = renaming_time(args, state)
        else: list_time = renaming_time(args, state)
        subprocess.run(["rm", "-rf", folder, state], check=True)
        make(folder, names)
    # A moment from the journal's first byte to a little after the renaming should have ended.
    delay = rng.uniform(0.0, 1.1 * (safe_time if safe else list_time))
    proc, _ = start_and_wait_for_journal(args, state)
    deadline = time.perf_counter() + delay
    while time.perf_counter() < deadline and proc.poll() is None:
        pass
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    moved = renamed_count(folder)
    runs_folder = os.path.join(state, "sequora", "runs")
    journals = sorted(n for n in os.listdir(runs_folder) if n.endswith(".jsonl")) if os.path.isdir(runs_folder) else []
    ended = bool(journals) and '"end"' in open(os.path.join(runs_folder, journals[-1])).read()
    if journals and not ended:
        killed_mid_run += 1
    undo = cli_run(["--undo"], state) if journals else None
    have = sorted(os.listdir(folder))
    ok = have == sorted(names) and all(open(os.path.join(folder, n)).read() == n for n in names)
    if not ok:
        losses += 1
        extra = sorted(set(have) - set(names))[:5]
        missing = sorted(set(names) - set(have))[:5]
        print(f"round {r}: NOT RESTORED; missing {missing}, extra {extra}; undo said: "
              f"{undo.stdout[-500:] if undo else 'no journal'} {undo.stderr[-500:] if undo else ''}")
    rows_restored += moved
    print(f"round {r:2d} {'safe' if safe else 'list'}: killed {delay * 1000:6.1f} ms after the journal appeared, "
          f"{moved:6,} files away from their names, journal {'ended' if ended else 'open' if journals else 'not made'}, "
          f"undo exit {undo.returncode if undo else '-'}: {'all back' if ok else 'LOST'}")
    subprocess.run(["rm", "-rf", folder, state, listing], check=True)

print(f"{rounds} rounds, {killed_mid_run} killed in the middle of renaming, {rows_restored:,} files "
      f"put back by undo, {losses} rounds with a file not restored")
sys.exit(1 if losses else 0)
PY
