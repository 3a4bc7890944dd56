#!/bin/sh
# Holds the sources to the table of layers: every #include "folder/..." in
# src/<folder>/ must name the folder itself or one that the table lets it
# use. Prints each include that climbs and fails when there is one.
# Usage: check_layers.sh [source directory, default src]
src="${1:-src}"
table="$src/LAYERS"
[ -r "$table" ] || { echo "check_layers: no table $table" >&2; exit 2; }

status=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  allowed=$(awk -v f="$folder" '
    /^[ \t]*#/ || NF == 0 { next }
    { name = $1; sub(/:$/, "", name) }
    name == f { found = 1; for (i = 2; i <= NF; i++) printf "%s ", $i }
    END { if (!found) exit 1 }' "$table") || {
    echo "$src/$folder: not in $table" >&2
    status=1
    continue
  }
  for file in "$dir"*.h "$dir"*.cc; do
    [ -f "$file" ] || continue
    uses="$folder $allowed"
    case "$file" in *_test.cc) uses="$uses testing" ;; esac
    grep -n '^[ \t]*#[ \t]*include[ \t]*"[^"/]*/' "$file" |
      sed 's/^\([0-9]*\):[ \t]*#[ \t]*include[ \t]*"\([^"/]*\)\/.*/\1 \2/' |
      while read -r line used; do
        case " $uses " in
          *" $used "*) ;;
          *)
            echo "$file:$line: $folder may not include $used/ (see $table)"
            echo climb
            ;;
        esac
      done
  done
done >"${TMPDIR:-/tmp}/check_layers.$$"
if grep -q '^climb$' "${TMPDIR:-/tmp}/check_layers.$$"; then
  grep -v '^climb$' "${TMPDIR:-/tmp}/check_layers.$$" >&2
  status=1
fi
rm -f "${TMPDIR:-/tmp}/check_layers.$$"
exit $status
