#!/bin/sh
# Holds the sources to the table of layers in src/LAYERS: every
# #include "folder/..." in a folder that holds code must name the folder
# itself or one that the folder's row lets it use; a test, a file named
# *_test.cc, may also use the rigs of testing/ at or below its folder (a
# rig whose row names nothing but the folder, what the folder's row names
# and other rigs), so that a test of a low floor cannot take a rig of a
# floor above it. The folders are those of
# src/, named by their paths there (codec, testing/platform), and every
# other folder of the tree with a .cc or .h file in it (tools, tools/faults,
# tools/load, fuzz, bench), named by its path from the top (and included by
# its last name); the build trees, play/ and hidden folders are left out.
#
# A folder that a "pure:" line of the table names holds code that takes
# data and gives data and calls nothing of the system: its files include
# the standard C++ headers only, and of them none of the files, streams,
# signals, threads or clocks (no <unistd.h>, <sys/...>, <fcntl.h>,
# <termios.h>, <fstream>, <csignal>, ...); its tests may also include
# <gtest/...>.
#
# Prints each include that climbs or breaks a folder's purity, each folder
# without a row, each row without a folder and each pure folder without a
# row, and fails when there is one.
# Usage: check_layers.sh [top of the tree, default .]
top="${1:-.}"
cd "$top" || exit 2
table="src/LAYERS"
[ -r "$table" ] || { echo "check_layers: no table $top/$table" >&2; exit 2; }

rows=$(awk '/^[ \t]*#/ || NF == 0 || $1 == "pure:" { next } { sub(/:$/, "", $1); print $1 }' "$table")
# The rows of the tests' rigs (testing/ and the folders in it).
testing=$(echo "$rows" | awk '$1 == "testing" || $1 ~ /^testing\// { print $1 }' | tr "\n" " ")

# The rigs a test in <folder>, whose row is <allowed>, may use: those at or
# below the folder, whose rows name nothing but the folder, what its row
# names and other rigs.
rigs_for() {
  for rig in $testing; do
    below=yes
    for used in $(awk -v f="$rig" '
        /^[ \t]*#/ || NF == 0 { next }
        { name = $1; sub(/:$/, "", name) }
        name == f { for (i = 2; i <= NF; i++) print $i }' "$table"); do
      case " $testing $1 $2 " in *" $used "*) ;; *) below=no ;; esac
    done
    [ "$below" = yes ] && printf '%s ' "$rig"
  done
}
# The folders that the table's "pure:" lines name.
pure=$(awk '/^[ \t]*#/ { next } $1 == "pure:" { for (i = 2; i <= NF; i++) print $i }' "$table")

# Each folder as "<row name> <directory>", one a line. A folder of src/ is
# named by its path there (testing/platform); one that holds only other
# folders (and perhaps scripts) is no row of its own.
folders() {
  find src -mindepth 1 -type d ! -name '.*' | sort | while read -r dir; do
    code=$(find "$dir" -maxdepth 1 -type f \( -name '*.cc' -o -name '*.h' \) | head -n 1)
    if [ -n "$code" ] || [ -z "$(ls -A "$dir")" ]; then echo "${dir#src/} $dir"; fi
  done
  find . -mindepth 1 \( -path ./src -o -path ./build -o -path './build-*' -o -path ./play \
    -o -name '.*' -o -name node_modules \) -prune \
    -o -type f \( -name '*.cc' -o -name '*.h' \) -print |
    sed -n 's|^\./\(.*\)/[^/]*$|\1|p' | sort -u |
    while read -r dir; do echo "$dir $dir"; done
}

status=0
report="${TMPDIR:-/tmp}/check_layers.$$"
folders >"$report.folders"
for row in $rows; do
  awk -v r="$row" '$1 == r { found = 1 } END { exit !found }' "$report.folders" ||
    { echo "$table: $row: no such folder holds code" >&2; status=1; }
done
for folder in $pure; do
  case " $(echo $rows) " in
    *" $folder "*) ;;
    *) echo "$table: pure: $folder has no row" >&2; status=1 ;;
  esac
done
while read -r folder dir; do
  allowed=$(awk -v f="$folder" '
    /^[ \t]*#/ || NF == 0 { next }
    { name = $1; sub(/:$/, "", name) }
    name == "pure" { next }
    name == f { found = 1; for (i = 2; i <= NF; i++) printf "%s ", $i }
    END { if (!found) exit 1 }' "$table") || {
    echo "$dir: not in $table"
    echo climb
    continue
  }
  for file in "$dir"/*.h "$dir"/*.cc; do
    [ -f "$file" ] || continue
    # A folder outside src/ is also included by its last name, as tools/load
    # is "load/" from tools/.
    uses="$folder $allowed"
    case "$dir" in src/*) ;; *) uses="$uses ${folder##*/}" ;; esac
    case "$file" in *_test.cc) uses="$uses $(rigs_for "$folder" "$allowed")" ;; esac
    # The folder an include names: the longest leading part of its path
    # that is a row (testing/platform/fake_platform.h: testing/platform),
    # else its first part.
    grep -n '^[ \t]*#[ \t]*include[ \t]*"[^"]*/' "$file" |
      sed 's/^\([0-9]*\):[ \t]*#[ \t]*include[ \t]*"\([^"]*\)\/[^"/]*".*/\1 \2/' |
      while read -r line used; do
        while :; do
          case " $(echo $rows) " in *" $used "*) break ;; esac
          case "$used" in */*) used=${used%/*} ;; *) break ;; esac
        done
        case " $uses " in
          *" $used "*) ;;
          *)
            echo "$file:$line: $folder may not include $used/ (see $table)"
            echo climb
            ;;
        esac
      done
    case " $(echo $pure) " in *" $folder "*) ;; *) continue ;; esac
    grep -n '^[ \t]*#[ \t]*include[ \t]*<' "$file" |
      sed 's/^\([0-9]*\):[ \t]*#[ \t]*include[ \t]*<\([^>]*\)>.*/\1 \2/' |
      while read -r line header; do
        case "$file:$header" in *_test.cc:gtest/*) continue ;; esac
        case "$header" in
          */* | *.h | filesystem | fstream | iostream | cstdio | csignal | thread | chrono | ctime)
            echo "$file:$line: $folder is pure and may not include <$header> (see $table)"
            echo climb
            ;;
        esac
      done
  done
done <"$report.folders" >"$report"
if grep -q '^climb$' "$report"; then
  grep -v '^climb$' "$report" >&2
  status=1
fi
rm -f "$report" "$report.folders"
exit $status
