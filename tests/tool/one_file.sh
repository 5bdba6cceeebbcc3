#!/usr/bin/env bash
# quorvel-tool embed, extract, info and check on pictures that carry their
# own meaning, and check --colour-vision.
# Arguments: the tool, the source folder, a scratch folder.
set -u
TOOL=$1
SOURCE=$2
WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run() {   # run WANTED_EXIT COMMAND...: stdout in out.txt, stderr in err.txt
    local wanted=$1; shift
    "$@" > out.txt 2> err.txt
    local got=$?
    [ "$got" -eq "$wanted" ] || { fail "'$*' exited $got, wanted $wanted: $(head -c 300 err.txt)"; return 1; }
}
has() { grep -qxF -- "$1" "$2" || fail "no line '$1' in $2: $(tr -d '\r' < "$2" | tr '\n' '|' | head -c 400)"; }

# The palette beside the BMP swaps wall and floor against the one embedded.
printf 'w0 0 0\ns255 0 0\ng0 255 0\nf255 255 255\n' > own.txt
printf 'f0 0 0\ns255 0 0\ng0 255 0\nw255 255 255\n' > Palette.txt
cp "$SOURCE/tests/tool/data/perfect-20x10-seed7.bmp" maze.bmp
run 0 "$TOOL" embed maze.bmp one.png --palette own.txt --title "Été hall" --author Ann --facing E --par 75
run 0 "$TOOL" extract one.png && tr -d '\r' < out.txt > lines.txt &&
    printf 'Title: Été hall\nAuthor: Ann\nFacing: E\nPar: 75\nw0 0 0\ns255 0 0\ng0 255 0\nf255 255 255\n' | cmp -s - lines.txt ||
    fail "extract printed: $(tr '\n' '|' < lines.txt)"
run 0 "$TOOL" info one.png && has 'Quorvel chunk: 4 palette entries, title "Été hall", author "Ann", facing E, par 75 s' out.txt
run 0 "$TOOL" check one.png && has "palette: the picture's own, 4 entries" out.txt
run 0 "$TOOL" check maze.bmp --palette own.txt && grep -q "^palette:" out.txt && fail "a picture without a chunk checks as it always did"
# Embedded again with a new title only: the rest is kept.
run 0 "$TOOL" embed one.png two.png --title Two && run 0 "$TOOL" extract two.png && has "Facing: E" out.txt && has "Title: Two" out.txt
run 2 "$TOOL" embed one.png bad.png --facing NE && has "quorvel-tool embed: Facing: not N, E, S or W" err.txt

# A byte of the chunk changed: told by info and check, and the picture plays with the palette beside it.
python3 - << 'EOF'
data = bytearray(open("one.png", "rb").read())
data[data.index(b"Ann") + 1] ^= 1
open("damaged.png", "wb").write(bytes(data))
EOF
run 0 "$TOOL" info damaged.png && has "Quorvel chunk: ignored: the chunk's CRC does not match its bytes" out.txt
run 0 "$TOOL" check damaged.png && has "palette: Palette.txt" out.txt
run 1 "$TOOL" extract damaged.png

# Red start and green goal are one colour to a deuteranope; blue and yellow are not.
run 3 "$TOOL" check one.png --colour-vision && grep -q "^too close: start 255 0 0 and goal 0 255 0: 19.3 with deuteranopia; try " out.txt ||
    fail "colour vision: $(tr '\n' '|' < out.txt | tail -c 300)"
printf 'w0 0 0\ns0 114 178\ng255 220 0\nf255 255 255\n' > apart.txt
run 0 "$TOOL" generate 9 9 apart.png --seed 1 --palette apart.txt &&
    run 0 "$TOOL" check apart.png --palette apart.txt --colour-vision && has "colour vision: every kind stands apart" out.txt

echo "one-file labyrinths: $failures failures"
[ "$failures" -eq 0 ]
