#!/usr/bin/env bash
# End-to-end timing of the converter's command line on a large installation.
#
# Makes an old Kavri 2.x installation (by default 10,000 records, each with two
# JPEG pictures of about 50 KiB: a table of about 1 GB, and the three list
# files) and an empty Kavri 3.x installation, then in each round:
#   floor       copies the old table file (cp) and writes the same picture bytes
#               as separate files (one create, write, close per file); reading
#               the table instead of copying it gives a tighter floor, shown
#               beside it (the converter reads the old table but writes only a
#               small new one);
#   in-memory floor  reads the old table into fresh memory advised for 2 MiB
#               pages (make_installation read: one plain read, no parsing) and
#               writes the same picture files: the least any conversion can do
#               in memory; its minor page faults and AnonHugePages are shown
#               beside the conversion's;
#   conversion  delmoconv2xto3x-cli --from --images --to --lists from,forma,kol
#               under /usr/bin/time -v, for the wall time, the CPU times, the
#               minor page faults and the peak memory, while its AnonHugePages
#               are sampled from /proc (the conversion ends with its proof);
#   proof       delmoconv2xto3x-cli --verify on the converted installation,
#               beside reading it once: the old table and every picture file
#               read (cat) into nothing, the least a proof must read.
# It prints the median of the rounds, the ratios conversion : floor and
# conversion : in-memory floor, and the peak memory (max RSS) against the old
# table's size, with the targets: conversion at most 1.3x the floor and 1.3x
# the in-memory floor, peak memory at most 1.25x the old table, the proof at
# most 1.5x reading the installation once.
# The data lives in one folder on the disk that is timed, removed at the end.
# The targets are meant for the default size: on a few hundred records the
# process start and the fixed memory of the program outweigh the data.
#
#   bench/convert_bench.sh [--records N] [--image-kib K] [--rounds R]
#                          [--dir DIR] [--build BUILD_DIR] [--keep]
#
#   --records N      records of the old table (10000)
#   --image-kib K    size of each picture in KiB (50)
#   --rounds R       floor and conversion are each measured R times (3)
#   --dir DIR        folder for the data, made if missing; it must be empty
#                    (default: a new folder under ${TMPDIR:-/tmp})
#   --build DIR      release build folder with app/delmoconv2xto3x-cli and
#                    bench/make_installation (build/rel-bench, else build/release)
#   --keep           leave the generated data in place
#
# Exit status: 0 when both targets are met, 3 when one is missed, 1 on errors.
set -euo pipefail

records=10000
image_kib=50
rounds=3
dir=
build=
keep=0
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"; }
die() { echo "convert_bench: $*" >&2; exit 1; }

while (($#)); do
  case $1 in
    --records) records=${2:?}; shift 2 ;;
    --image-kib) image_kib=${2:?}; shift 2 ;;
    --rounds) rounds=${2:?}; shift 2 ;;
    --dir) dir=${2:?}; shift 2 ;;
    --build) build=${2:?}; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) die "unknown option $1 (see --help)" ;;
  esac
done
[[ $records =~ ^[0-9]+$ && $image_kib =~ ^[0-9]+$ && $rounds =~ ^[1-9][0-9]*$ ]] || die "numbers expected"

if [[ -z $build ]]; then
  build=$here/build/rel-bench
  [[ -x $build/app/delmoconv2xto3x-cli ]] || build=$here/build/release
fi
cli=$build/app/delmoconv2xto3x-cli
generator=$build/bench/make_installation
if [[ ! -x $cli || ! -x $generator ]]; then
  die "$cli or $generator is missing; build them with:
  cd $here && cmake --preset release -B build/rel-bench && cmake --build build/rel-bench -j2 --target delmoconv2xto3x-cli make_installation"
fi

# /usr/bin/time gives the peak memory; bash's own time keyword only the time.
gnu_time=/usr/bin/time
if [[ ! -x $gnu_time ]] || ! "$gnu_time" -v true >/dev/null 2>&1; then
  gnu_time=
  echo "note: GNU time (Debian package \"time\") is needed for the peak memory; timing with bash's time only."
fi

made_dir=1
if [[ -z $dir ]]; then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/kavri-convert-bench.XXXXXX")
elif [[ -d $dir ]]; then
  [[ -z $(ls -A "$dir") ]] || die "$dir is not empty"
  made_dir=0
else
  mkdir -p "$dir"
fi
dir=$(cd "$dir" && pwd)
# Removes what this run made: the folder, or its contents when it was given.
cleanup() {
  if ((keep)); then
    echo "data kept in $dir"
  elif ((made_dir)); then
    rm -rf "$dir"
  else
    find "$dir" -mindepth 1 -delete
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Room for the old table, the floor's copy and pictures, and the converted
# pictures (the floor's data is removed before the conversion runs), plus a margin.
approx_mb=$(( (records * 2 * (image_kib + 1) + 1023) / 1024 + 1 ))
need_mb=$(( approx_mb * 3 + 512 ))
free_mb=$(df -Pm "$dir" | awk 'NR == 2 { print $4 }')
((free_mb >= need_mb)) || die "$dir has $free_mb MB free; about $need_mb MB are needed"

now() { echo "${EPOCHREALTIME/,/.}"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() { tr ' ' '\n' <<<"$*" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }

echo "== generating $records records with two pictures of about $image_kib KiB in $dir"
t0=$(now)
"$generator" install "$dir/data" --records "$records" --image-kib "$image_kib"
old_table=$dir/data/Kavri2/Table/delmo2table.d
new_table=$dir/data/Kavri3/Table/delmo3table.d
cp "$new_table" "$dir/empty-delmo3table.d"
table_bytes=$(stat -c %s "$old_table")
echo "   old table $(mib "$table_bytes") ($table_bytes bytes), made in $(elapsed "$t0" "$(now)") s"

floor_times=()
tight_times=()
memory_floor_times=()
convert_times=()
rss_kib=()
once_times=()
verify_times=()
for ((round = 1; round <= rounds; round++)); do
  echo "== round $round of $rounds"

  # The floor. sync only between the steps, never inside a measurement, so
  # that every step starts without the previous one's dirty pages.
  sync
  t0=$(now)
  cat "$old_table" >/dev/null
  read_s=$(elapsed "$t0" "$(now)")
  t0=$(now)
  cp "$old_table" "$dir/floor-table.d"
  copy_s=$(elapsed "$t0" "$(now)")
  write_s=$("$generator" images "$dir/floor-images" --records "$records" --image-kib "$image_kib")
  floor_s=$(awk -v a="$copy_s" -v b="$write_s" 'BEGIN { printf "%.3f", a + b }')
  tight_s=$(awk -v a="$read_s" -v b="$write_s" 'BEGIN { printf "%.3f", a + b }')
  echo "   floor:      $floor_s s (table copy $copy_s s, picture files $write_s s; table read $read_s s)"
  rm -rf "$dir/floor-table.d" "$dir/floor-images"
  floor_times+=("$floor_s")
  tight_times+=("$tight_s")
  read -r hp_s hp_faults hp_huge_kib < <("$generator" read "$old_table")
  memory_floor_s=$(awk -v a="$hp_s" -v b="$write_s" 'BEGIN { printf "%.3f", a + b }')
  memory_floor_times+=("$memory_floor_s")
  echo "   in-memory floor: $memory_floor_s s (table read into large pages $hp_s s, $hp_faults minor faults," \
       "AnonHugePages $(mib $((hp_huge_kib * 1024))); picture files $write_s s)"

  # The conversion, into a fresh empty new table and an empty picture folder.
  cp "$dir/empty-delmo3table.d" "$new_table"
  rm -rf "$dir/data/images" "$dir/data/Kavri3/spiski"
  mkdir "$dir/data/images"
  sync
  status=0
  t0=$(now)
  if [[ -n $gnu_time ]]; then
    "$gnu_time" -v -o "$dir/time.txt" "$cli" --from "$dir/data/Kavri2" --images "$dir/data/images" \
      --to "$dir/data/Kavri3" --lists from,forma,kol >"$dir/log.txt" 2>"$dir/err.txt" &
    timer=$!
    # The largest AnonHugePages of the converter while it runs, read from /proc
    # with the shell's own reads every 20 ms.
    huge_kib=0
    while kill -0 "$timer" 2>/dev/null; do
      for child in $(cat "/proc/$timer/task/$timer/children" 2>/dev/null); do
        while read -r key value _; do
          [[ $key == AnonHugePages: ]] && ((value > huge_kib)) && huge_kib=$value
        done <"/proc/$child/smaps_rollup" 2>/dev/null || true
      done
      sleep 0.02
    done
    wait "$timer" || status=$?
  else
    time "$cli" --from "$dir/data/Kavri2" --images "$dir/data/images" \
      --to "$dir/data/Kavri3" --lists from,forma,kol >"$dir/log.txt" 2>"$dir/err.txt" || status=$?
  fi
  convert_s=$(elapsed "$t0" "$(now)")
  if ((status != 0)); then
    cat "$dir/err.txt" >&2
    [[ -f $dir/time.txt ]] && cat "$dir/time.txt" >&2
    die "the conversion failed with status $status"
  fi
  grep -q 'Каталог скопирован.' "$dir/log.txt" || die "the conversion did not copy the catalogue: $(cat "$dir/log.txt")"
  pictures=$(find "$dir/data/images" -name '*.jpg' | wc -l)
  ((pictures == records * 2)) || die "$pictures picture files written, $((records * 2)) expected"
  line="   conversion: $convert_s s, $(ratio "$convert_s" "$floor_s") x the floor,"
  line+=" $(ratio "$convert_s" "$memory_floor_s") x the in-memory floor"
  if [[ -n $gnu_time ]]; then
    faults=$(awk -F': ' '/Minor \(reclaiming a frame\) page faults/ { print $2 }' "$dir/time.txt")
    line+=" ($faults minor faults, AnonHugePages up to $(mib $((huge_kib * 1024))))"
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$dir/time.txt")
    rss_kib+=("$rss")
    cpu=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "user %.2f s, system %.2f s", u, s }' "$dir/time.txt")
    line+=" ($cpu), peak memory $(mib $((rss * 1024)))"
  fi
  echo "$line"
  convert_times+=("$convert_s")

  # The proof alone, beside reading the installation once.
  sync
  t0=$(now)
  { cat "$old_table"; find "$dir/data/images" -name '*.jpg' -exec cat {} +; } >/dev/null
  once_s=$(elapsed "$t0" "$(now)")
  t0=$(now)
  status=0
  "$cli" --from "$dir/data/Kavri2" --images "$dir/data/images" --to "$dir/data/Kavri3" --verify \
    >"$dir/verify.txt" 2>&1 || status=$?
  verify_s=$(elapsed "$t0" "$(now)")
  ((status == 0)) || die "the proof found differences (status $status): $(head -5 "$dir/verify.txt")"
  echo "   proof:      $verify_s s, $(ratio "$verify_s" "$once_s") x reading the installation once ($once_s s)"
  once_times+=("$once_s")
  verify_times+=("$verify_s")
done

floor_med=$(median "${floor_times[@]}")
convert_med=$(median "${convert_times[@]}")
time_ratio=$(ratio "$convert_med" "$floor_med")
missed=0
echo
echo "== results ($records records, old table $(mib "$table_bytes"), median of $rounds round(s))"
printf '   conversion time      %8.3f s\n' "$convert_med"
printf '   I/O floor            %8.3f s   (table copy + picture files)\n' "$floor_med"
verdict=met
awk -v r="$time_ratio" 'BEGIN { exit !(r > 1.3) }' && { verdict=MISSED; missed=1; }
printf '   time ratio           %8s x   (target at most 1.3x: %s)\n' "$time_ratio" "$verdict"
memory_floor_med=$(median "${memory_floor_times[@]}")
memory_ratio_time=$(ratio "$convert_med" "$memory_floor_med")
verdict=met
awk -v r="$memory_ratio_time" 'BEGIN { exit !(r > 1.3) }' && { verdict=MISSED; missed=1; }
printf '   in-memory floor      %8.3f s   (table read into large pages + picture files)\n' "$memory_floor_med"
printf '   in-memory ratio      %8s x   (target at most 1.3x: %s)\n' "$memory_ratio_time" "$verdict"
tight_med=$(median "${tight_times[@]}")
printf '   tighter floor        %8.3f s   (table read + picture files; ratio %s x, for information)\n' \
  "$tight_med" "$(ratio "$convert_med" "$tight_med")"
once_med=$(median "${once_times[@]}")
verify_med=$(median "${verify_times[@]}")
verify_ratio=$(ratio "$verify_med" "$once_med")
verdict=met
awk -v r="$verify_ratio" 'BEGIN { exit !(r > 1.5) }' && { verdict=MISSED; missed=1; }
printf '   proof (--verify)     %8.3f s   (reading the table and the pictures once: %.3f s)\n' "$verify_med" "$once_med"
printf '   proof ratio          %8s x   (target at most 1.5x: %s)\n' "$verify_ratio" "$verdict"
if ((${#rss_kib[@]})); then
  rss_med=$(median "${rss_kib[@]}")
  rss_bytes=$(awk -v k="$rss_med" 'BEGIN { printf "%.0f", k * 1024 }')
  memory_ratio=$(ratio "$rss_bytes" "$table_bytes")
  verdict=met
  awk -v r="$memory_ratio" 'BEGIN { exit !(r > 1.25) }' && { verdict=MISSED; missed=1; }
  printf '   peak memory          %12s\n' "$(mib "$rss_bytes")"
  printf '   memory / old table   %8s x   (target at most 1.25x: %s)\n' "$memory_ratio" "$verdict"
else
  echo "   peak memory          not measured (install the Debian package \"time\")"
fi
((missed == 0)) || exit 3
