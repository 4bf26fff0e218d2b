#!/usr/bin/env bash
# The renaming run and the plan against their floors, measured side by side in one run:
#   apply-shm   --apply on 100,000 files in /dev/shm: sequora-cli, the floor (floor.cpp), perl
#               rename and mmv (hyperfine, wall time)
#   apply-disk  the same on a disk-backed folder (ext4 or whatever holds DISK_DIR)
#   plan        the plan of 100,000 and 1,000,000 files (no --apply) against
#               `find -printf '%f %s %T@\n' | sort`: CPU time (user + system) and peak RSS
#   one         one file, plan and --apply, against `mv -n` (hyperfine)
#   journal     --apply with its run record (the default) against --apply --no-record, on
#               10,000 and COUNT files in /dev/shm, in turns: CPU and wall time of the run alone
#   order       --apply in the safe order (the default) against --order list where no row waits
#               for another (new names free before the run), the same way
# Prints every median and each ratio to its floor at the end.
# Usage: bench/apply/run.sh [BUILD_DIR]   (default build/linux)
#   CASES="apply-shm apply-disk plan one"  COUNT=100000  PLAN_COUNTS="100000 1000000"
#   RUNS=5 (hyperfine and plan runs)  ONE_RUNS=200  DISK_DIR=BUILD_DIR
#   BASELINE=PATH  another sequora-cli measured beside, in the same runs (an earlier build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/linux}" && pwd)
cases=${CASES:-"apply-shm apply-disk plan one journal order"}
count=${COUNT:-100000}
plan_counts=${PLAN_COUNTS:-"100000 1000000"}
runs=${RUNS:-5}
one_runs=${ONE_RUNS:-200}
disk_root=${DISK_DIR:-$build}
cli="$build/src/cli/sequora-cli"
floor="$build/bench/apply/apply_floor"
baseline=${BASELINE:-}
for tool in "$cli" "$floor" ${baseline:+"$baseline"}; do
  [ -x "$tool" ] || { echo "missing $tool: build $build first" >&2; exit 2; }
done

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v file-rename >/dev/null || missing+=(rename)
command -v mmv >/dev/null || missing+=(mmv)
[ -x /usr/bin/time ] || missing+=(time)
. scripts/apt-install.sh
apt_install ${missing[@]+"${missing[@]}"}

shm=$(mktemp -d /dev/shm/sequora-bench-apply.XXXXXX)
disk=$(mktemp -d "$disk_root/sequora-bench-apply.XXXXXX")
trap 'rm -rf "$shm" "$disk"' EXIT
report="$shm/report"
: >"$report"
# The runs' journals go to a folder of the benchmark's own, never the user's.
export XDG_STATE_HOME="$shm/state"

# The sources sort the same bytewise and in any locale, so every tool gives file k of the sorted
# list the same new name: k padded to 6 digits, then ".dat".
make_files() {  # DIR N
  rm -rf "$1" && mkdir "$1" && (cd "$1" && seq -f 'src-%07g.dat' 1 "$2" | xargs touch)
}
expect_numbered() {  # DIR N TOOL: every file has its numbered name, nothing else is there
  local got
  got=$(cd "$1" && ls -f | grep -v '^\.\.\?$' | sort | md5sum)
  if [ "$got" != "$(seq -f '%06g.dat' 1 "$2" | md5sum)" ]; then
    echo "$3 did not give the numbered names in $1" >&2
    exit 1
  fi
}
ratios() {  # JSON TITLE FLOOR_NAME: medians of a hyperfine export and each one's ratio
  python3 - "$@" >>"$report" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
median = {r["command"]: r["median"] for r in results}
floor = median[sys.argv[3]]
print(f"{sys.argv[2]} (wall time, median of {len(results[0]['times'])}, ratio to {sys.argv[3]}):")
for name, m in median.items():
    print(f"  {name:<24} {m * 1000:10.1f} ms  {m / floor:5.2f}x")
PY
}

apply_case() {  # ROOT TITLE WITH_PEERS
  local root=$1 title=$2 peers=$3 dir="$1/files"
  seq -f "$dir/src-%07g.dat" 1 "$count" >"$root/paths"
  seq -f 'src-%07g.dat' 1 "$count" >"$root/names"
  local cmd_cli="'$cli' --apply --count 0 --base '   ' --pad 6 --spaces keep --files-from '$root/paths' >/dev/null"
  local cmd_base="'$baseline' --apply --count 0 --base '   ' --pad 6 --spaces keep --files-from '$root/paths' >/dev/null"
  local cmd_floor="'$floor' '$dir'"
  local cmd_rename="cd '$dir' && file-rename -e 'our \$n; \$_ = sprintf(\"%06d.dat\", ++\$n)' <'$root/names'"
  # Debian's mmv takes one FROM/TO pattern pair and no pairs on standard input; the names carry
  # their number after a leading 0 (src-0000001.dat), so one pair gives the same numbered names.
  local cmd_mmv="cd '$dir' && mmv -r 'src-?*.dat' '#2.dat'"
  local tools=(cli floor)
  [ -n "$baseline" ] && tools+=(base)
  [ "$peers" = yes ] && tools+=(rename mmv)
  local named=()
  for tool in "${tools[@]}"; do
    make_files "$dir" "$count"
    local var="cmd_$tool"
    bash -c "${!var}"
    expect_numbered "$dir" "$count" "$tool"
  done
  named=(-n "sequora-cli --apply" "$cmd_cli" -n "floor" "$cmd_floor")
  [ -n "$baseline" ] && named+=(-n "baseline --apply" "$cmd_base")
  [ "$peers" = yes ] && named+=(-n "perl rename" "$cmd_rename" -n "mmv" "$cmd_mmv")
  # Each run starts from fresh files whose pages are written out, so a disk-backed run renames
  # on a settled file system, as a user's would.
  hyperfine --style basic --runs "$runs" --export-json "$root/result.json" \
    --prepare "rm -rf '$dir' && mkdir '$dir' && cd '$dir' && seq -f 'src-%07g.dat' 1 $count | xargs touch && sync -f ." \
    "${named[@]}"
  ratios "$root/result.json" "$title" floor
}

# CPU time and peak RSS of the plan beside find | sort, runs interleaved; the growth from the
# first count to the last.
plan_case() {
  local lists=()
  for n in $plan_counts; do
    make_files "$shm/plan-$n" "$n"
    seq -f "$shm/plan-$n/src-%07g.dat" 1 "$n" >"$shm/plan-$n.paths"
    lists+=("$n")
  done
  python3 - "$cli" "$shm" "$runs" "$baseline" "${lists[@]}" >>"$report" <<'PY'
import os, statistics, subprocess, sys
cli, shm, runs, baseline = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
counts = [int(n) for n in sys.argv[5:]]

def measure(command):
    """CPU seconds (user + system, the whole pipeline) and peak RSS in KiB of one run."""
    proc = subprocess.Popen(["bash", "-c", command], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    if status != 0:
        sys.exit(f"failed: {command}")
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss

cpu, rss = {}, {}
for n in counts:
    commands = {
        "sequora-cli (plan)": f"'{cli}' --count 0 --base '   ' --pad 6 --spaces keep --files-from '{shm}/plan-{n}.paths' >/dev/null",
        "find -printf | sort": f"find '{shm}/plan-{n}' -mindepth 1 -printf '%f %s %T@\\n' | sort >/dev/null",
    }
    if baseline:
        commands["baseline (plan)"] = f"'{baseline}' --count 0 --base '   ' --pad 6 --spaces keep --files-from '{shm}/plan-{n}.paths' >/dev/null"
    for name in commands:
        measure(commands[name])  # warm the caches
    for _ in range(runs):
        for name, command in commands.items():
            c, r = measure(command)
            cpu.setdefault((n, name), []).append(c)
            rss.setdefault((n, name), []).append(r)
    print(f"plan of {n:,} files (CPU time, median of {runs}, ratio to find | sort; peak RSS):")
    floor = statistics.median(cpu[(n, "find -printf | sort")])
    for name in commands:
        c = statistics.median(cpu[(n, name)])
        r = max(rss[(n, name)])
        print(f"  {name:<24} {c * 1000:10.1f} ms  {c / floor:5.2f}x   peak RSS {r / 1024:8.1f} MiB"
              f" = {r * 1024 / n:6.0f} B per entry")
if len(counts) > 1:
    first, last = counts[0], counts[-1]
    grow = statistics.median(cpu[(last, "sequora-cli (plan)")]) / statistics.median(cpu[(first, "sequora-cli (plan)")])
    floor_grow = statistics.median(cpu[(last, "find -printf | sort")]) / statistics.median(cpu[(first, "find -printf | sort")])
    line = f"  growth {last:,} / {first:,}: sequora-cli {grow:.1f}, find | sort {floor_grow:.1f}"
    if baseline:
        base_grow = statistics.median(cpu[(last, "baseline (plan)")]) / statistics.median(cpu[(first, "baseline (plan)")])
        line += f", baseline {base_grow:.1f}"
    print(line)
PY
}

# One file: the plan and the run beside mv -n, many runs (start-up dominates).
one_case() {
  local dir="$shm/one"
  mkdir -p "$dir"
  touch "$dir/a.dat"
  # The run renames a.dat to 1.dat and the next run's preparation puts it back.
  local extra=()
  [ -n "$baseline" ] && extra=(-n "baseline (plan)" "'$baseline' '$dir/a.dat'"
    -n "baseline --apply" "'$baseline' --apply --count 0 --base '   ' --spaces keep '$dir/a.dat'")
  hyperfine --style basic --runs "$one_runs" --warmup 10 -N --export-json "$shm/one.json" \
    --prepare "sh -c 'mv $dir/1.dat $dir/a.dat 2>/dev/null; true'" \
    -n "sequora-cli (plan)" "'$cli' '$dir/a.dat'" \
    -n "sequora-cli --apply" "'$cli' --apply --count 0 --base '   ' --spaces keep '$dir/a.dat'" \
    -n "mv -n" "mv -n '$dir/a.dat' '$dir/1.dat'" "${extra[@]}"
  ratios "$shm/one.json" "one file" "mv -n"
}

# Two --apply of the same files side by side, in turns, each on fresh files; CPU time (user +
# system) and wall time of the run alone. journal: what the run record costs; order: what the
# safe order costs where no row waits for another.
pair_case() {  # journal|order
  python3 - "$cli" "$shm" "$runs" "$count" "$1" >>"$report" <<'PY'
import os, shutil, statistics, subprocess, sys, time
cli, shm, runs, count, which = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
folder = os.path.join(shm, "journal")
for n in (10000, count):
    paths = os.path.join(shm, "journal.paths")
    with open(paths, "w") as out:
        out.writelines(f"{folder}/src-{k:07d}.dat\n" for k in range(1, n + 1))
    args = [cli, "--apply", "--count", "0", "--base", "   ", "--pad", "6", "--spaces", "keep",
            "--files-from", paths]
    if which == "journal":
        variants = {"no record": args[:2] + ["--no-record"] + args[2:], "with record": args}
        title = "--apply and its run record"
    else:
        variants = {"list order": args[:2] + ["--order", "list"] + args[2:],
                    "safe order": args[:2] + ["--order", "safe"] + args[2:]}
        title = "--apply in the safe order, no row waiting"
    cpu, wall = {}, {}
    for _ in range(runs + 1):  # the first round warms the caches
        for name, command in variants.items():
            shutil.rmtree(folder, ignore_errors=True)
            os.mkdir(folder)
            for k in range(1, n + 1):
                open(f"{folder}/src-{k:07d}.dat", "w").close()
            start = time.perf_counter()
            proc = subprocess.Popen(command, stdout=subprocess.DEVNULL)
            _, status, usage = os.wait4(proc.pid, 0)
            elapsed = time.perf_counter() - start
            if status != 0:
                sys.exit(f"failed: {command}")
            cpu.setdefault(name, []).append(usage.ru_utime + usage.ru_stime)
            wall.setdefault(name, []).append(elapsed)
    print(f"{title}, {n:,} files in /dev/shm (median of {runs}):")
    base = next(iter(variants))
    base_cpu = statistics.median(cpu[base][1:])
    base_wall = statistics.median(wall[base][1:])
    for name in variants:
        c = statistics.median(cpu[name][1:])
        w = statistics.median(wall[name][1:])
        print(f"  {name:<14} CPU {c * 1000:8.1f} ms {c / base_cpu:5.2f}x   wall {w * 1000:8.1f} ms {w / base_wall:5.2f}x")
PY
}

for c in $cases; do
  case $c in
    apply-shm) apply_case "$shm" "--apply, $count files in /dev/shm" yes ;;
    apply-disk) apply_case "$disk" "--apply, $count files on disk ($(df --output=fstype "$disk" | tail -1))" no ;;
    plan) plan_case ;;
    one) one_case ;;
    journal) pair_case journal ;;
    order) pair_case order ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
done
echo
cat "$report"
