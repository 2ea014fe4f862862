#!/usr/bin/env bash
# Timing of 'kerbatool create' against its peer, sqlite3's .import.
#
# Makes N catalogue-like records (AutoInc number, two texts, an Integer, a
# Double and a Date) once as JSON Lines with their schema and once as CSV,
# then in each round times
#   create   kerbatool create T.d --schema S.json --records R.jsonl
#   import   sqlite3 T.db "CREATE TABLE ..." ".mode csv" ".import R.csv t"
# (each into a new file) under /usr/bin/time, for the wall time and the CPU
# time (user + system). It prints the medians of the rounds and the ratios
# create : import, with the target: create at most 0.35x the import. The
# machine may be shared: the CPU times are the steadier figure, and the
# target is judged on them; the wall times are shown beside them.
#
#   bench/create_bench.sh [--records N] [--rounds R] [--dir DIR] [--build DIR] [--keep]
#
#   --records N   records (1000000)
#   --rounds R    create and import are each timed R times (3)
#   --dir DIR     folder for the data, made if missing; it must be empty
#                 (default: a new folder under ${TMPDIR:-/tmp})
#   --build DIR   release build folder with tools/kerbatool (build/release)
#   --keep        leave the generated data in place
#
# Exit status: 0 when the target is met, 3 when it is missed, 1 on errors.
set -euo pipefail

records=1000000
rounds=3
dir=
build=
keep=0
usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }
while (($#)); do
  case "$1" in
    --records) records=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "create_bench.sh: unknown argument '$1' (see --help)" >&2; exit 1 ;;
  esac
done
[[ $records =~ ^[1-9][0-9]*$ ]] || { echo "create_bench.sh: --records needs a positive number" >&2; exit 1; }
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "create_bench.sh: --rounds needs a positive number" >&2; exit 1; }

root=$(cd "$(dirname "$0")/.." && pwd)
build=${build:-$root/build/release}
kerbatool=$build/tools/kerbatool
[ -x "$kerbatool" ] || { echo "create_bench.sh: no $kerbatool (cmake --preset release && cmake --build --preset release --target kerbatool)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "create_bench.sh: sqlite3 is missing (scripts/setup installs it)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "create_bench.sh: /usr/bin/time is missing (package 'time')" >&2; exit 1; }

if [ -z "$dir" ]; then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/create-bench.XXXXXX")
else
  mkdir -p "$dir"
  [ -z "$(ls -A "$dir")" ] || { echo "create_bench.sh: $dir is not empty" >&2; exit 1; }
fi
cleanup() { ((keep)) || rm -rf "$dir"; }
trap cleanup EXIT

echo "Making $records records in $dir ..."
cat > "$dir/schema.json" <<'JSON'
[{"name": "RegN", "kind": "AutoInc"}, {"name": "Title", "kind": "String", "size": 200},
 {"name": "Kol", "kind": "Integer"}, {"name": "Price", "kind": "Double"},
 {"name": "DReg", "kind": "Date"}, {"name": "Note", "kind": "String", "size": 100}]
JSON
awk -v n="$records" -v jsonl="$dir/records.jsonl" -v csv="$dir/records.csv" 'BEGIN {
  srand(42);
  split("Bowl Coin Icon Jug Knife Lamp Mask Plate Ring Vase", words, " ");
  for (i = 1; i <= n; i++) {
    title = words[i % 10 + 1] " " words[int(i / 10) % 10 + 1] " number " i;
    kol = 1 + int(rand() * 999); price = (1 + int(rand() * 1000000)) / 100;
    date = sprintf("%04d-%02d-%02d", 1900 + i % 120, 1 + i % 12, 1 + i % 28);
    note = "Found in layer " (i % 37) ", cleaned";
    printf "{\"RegN\": %d, \"Title\": \"%s\", \"Kol\": %d, \"Price\": %s, \"DReg\": \"%s\", \"Note\": \"%s\"}\n", \
      i, title, kol, price, date, note > jsonl;
    printf "%d,%s,%d,%s,%s,\"%s\"\n", i, title, kol, price, date, note > csv;
  }
}'
sql_create="CREATE TABLE t(RegN INTEGER PRIMARY KEY, Title TEXT, Kol INTEGER, Price REAL, DReg TEXT, Note TEXT);"

# Runs a command under /usr/bin/time; prints "wall cpu" in seconds.
timed() {
  /usr/bin/time -o "$dir/time.txt" -f "%e %U %S" "$@" >/dev/null 2>"$dir/stderr.txt" ||
    { echo "create_bench.sh: $1 failed:" >&2; cat "$dir/stderr.txt" >&2; exit 1; }
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$dir/time.txt"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

create_wall=() create_cpu=() import_wall=() import_cpu=()
for ((r = 1; r <= rounds; r++)); do
  rm -f "$dir/t.d" "$dir/t.db"
  read -r w c < <(timed "$kerbatool" create "$dir/t.d" --schema "$dir/schema.json" --records "$dir/records.jsonl")
  [ -s "$dir/t.d" ] || { echo "create_bench.sh: kerbatool create failed" >&2; exit 1; }
  create_wall+=("$w") create_cpu+=("$c")
  read -r w c < <(timed sqlite3 "$dir/t.db" "$sql_create" ".mode csv" ".import $dir/records.csv t")
  [ "$(sqlite3 "$dir/t.db" 'SELECT count(*) FROM t')" = "$records" ] || { echo "create_bench.sh: sqlite3 .import failed" >&2; exit 1; }
  import_wall+=("$w") import_cpu+=("$c")
  echo "round $r: create ${create_wall[-1]} s wall, ${create_cpu[-1]} s CPU; import ${import_wall[-1]} s wall, ${import_cpu[-1]} s CPU"
done

cw=$(printf '%s\n' "${create_wall[@]}" | median) cc=$(printf '%s\n' "${create_cpu[@]}" | median)
iw=$(printf '%s\n' "${import_wall[@]}" | median) ic=$(printf '%s\n' "${import_cpu[@]}" | median)
echo
echo "median of $rounds rounds, $records records:"
printf "  %-32s %8s s wall %8s s CPU\n" "kerbatool create (JSON Lines)" "$cw" "$cc"
printf "  %-32s %8s s wall %8s s CPU\n" "sqlite3 .import (CSV)" "$iw" "$ic"
awk -v cw="$cw" -v cc="$cc" -v iw="$iw" -v ic="$ic" 'BEGIN {
  printf "  create : import                 %8.2fx wall %7.2fx CPU   (target: at most 0.35x)\n", cw / iw, cc / ic
  exit (cc / ic <= 0.35) ? 0 : 3
}'
