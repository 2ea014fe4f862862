#!/usr/bin/env bash
# Makes a small pair of Kavri installations to try the converter on:
#   DIR/Kavri2   the old installation: Table/delmo2table.d with pictures, spiski/
#   DIR/Kavri3   the new installation: an empty Table/delmo3table.d
#   DIR/images   an empty folder for the picture files
#
#   docs/make-demo-installation.sh DIR [KERBATOOL] [RECORDS]
# RECORDS (default 3) makes a larger catalogue of that many records, the
# samples repeated under new registration numbers, for a run that takes a while.
# PICTURE_SIZE=WxH makes the two main sample pictures that large (2000x1500
# gives about a megabyte each): with a few hundred records the old table is
# then as large as a real catalogue's, and reading it takes seconds.
# Needs python3 and ImageMagick's convert.
set -euo pipefail

dir=${1:?usage: make-demo-installation.sh DIR [KERBATOOL]}
kerbatool=${2:-build/release/tools/kerbatool}
count=${3:-3}
mkdir -p "$dir/Kavri2/Table" "$dir/Kavri2/spiski" "$dir/Kavri3/Table" "$dir/images"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -n "${PICTURE_SIZE:-}" ]; then
  convert -size "$PICTURE_SIZE" plasma:fractal -seed 3 -quality 95 "$work/a.jpg"
  convert -size "$PICTURE_SIZE" plasma:fractal -seed 7 -quality 95 -interlace JPEG "$work/b.jpg"
else
  convert -size 160x120 gradient:navy-gold "$work/a.jpg"
  convert -size 120x160 plasma:fractal -seed 7 -interlace JPEG "$work/b.jpg"
fi
convert -size 200x100 gradient:darkred-white "$work/c.jpg"

python3 - "$work" "$count" <<'PY'
import base64, json, sys
work = sys.argv[1]
count = int(sys.argv[2])
def jpeg(name):
    return {"base64": base64.b64encode(open(f"{work}/{name}", "rb").read()).decode()}
common = [
    {"name": "RegN", "kind": "SmallStr", "size": 20},
    {"name": "Title", "kind": "String", "size": 255},
    {"name": "Material", "kind": "String", "size": 100},
    {"name": "Tech", "kind": "String", "size": 100},
    {"name": "Razmer", "kind": "String", "size": 60},
    {"name": "Mass", "kind": "SmallStr", "size": 30},
    {"name": "Descr", "kind": "Memo"},
    {"name": "Datir", "kind": "String", "size": 60},
    {"name": "Sost", "kind": "String", "size": 100},
    {"name": "Act", "kind": "SmallStr", "size": 30},
    {"name": "DAct", "kind": "Date"},
    {"name": "From", "kind": "String", "size": 100},
    {"name": "Forma", "kind": "String", "size": 100},
    {"name": "DReg", "kind": "Date"},
    {"name": "Kol", "kind": "String", "size": 100},
    {"name": "Kolvo", "kind": "Integer"},
    {"name": "Note", "kind": "Memo"},
    {"name": "AppDate", "kind": "DateTime"},
]
old = common + [{"name": "Img1", "kind": "Graphic"}, {"name": "Img2", "kind": "Graphic"}]
new = [{"name": "Nom", "kind": "AutoInc"}] + common + [
    {"name": "Img1", "kind": "String", "size": 255}, {"name": "Img2", "kind": "String", "size": 255}]
for field in new:
    if field["name"] == "Material":
        field["default"] = "не указан"
json.dump(old, open(f"{work}/old.json", "w"), ensure_ascii=False)
json.dump(new, open(f"{work}/new.json", "w"), ensure_ascii=False)
records = [
    {"RegN": "КП-1", "Title": "Ваза с синим узором", "Material": "фарфор", "Tech": "роспись",
     "Razmer": "20 x 12", "DReg": "1998-04-17", "Kolvo": 1, "From": "Дар", "Kol": "Керамика",
     "AppDate": "2004-05-06T10:20:00.000", "Img1": jpeg("a.jpg"), "Img2": jpeg("b.jpg")},
    {"RegN": "КП-2", "Title": "Икона «Троица»", "Material": "", "Datir": "XIX век",
     "DAct": "2001-02-03", "Kolvo": 1, "Forma": "Покупка", "Img2": jpeg("c.jpg")},
    {"RegN": "НВ-17", "Title": "Монета", "Material": "серебро", "Mass": "12 г", "Kolvo": 3,
     "Note": "Найдена при раскопках"},
]
with open(f"{work}/old.jsonl", "w") as out:
    for n in range(count):
        record = dict(records[n % len(records)])
        if n >= len(records):
            record["RegN"] = f"КП-{n + 1}"
        out.write(json.dumps(record, ensure_ascii=False) + "\n")
PY

"$kerbatool" create "$dir/Kavri2/Table/delmo2table.d" --schema "$work/old.json" --records "$work/old.jsonl" --force
"$kerbatool" create "$dir/Kavri3/Table/delmo3table.d" --schema "$work/new.json" --force
printf 'Дар\r\nПокупка\r\nНаходка\r\n' >"$dir/Kavri2/spiski/from.txt"
printf 'Покупка\r\nПередача\r\n' >"$dir/Kavri2/spiski/forma.txt"
printf 'Керамика\r\nИконы\r\nНумизматика\r\n' >"$dir/Kavri2/spiski/kol.txt"
echo "made $dir/Kavri2, $dir/Kavri3 and $dir/images"
