#!/usr/bin/env bash
# The folders stand in layers, and includes point down only: a file may include files of its own folder
# and of the folders below it, never of one above. The core (the first four folders) includes no Qt.
# A test stands where the folder it tests stands (tests/app with app/); the helpers at the top of tests/
# stand on the floor. Prints every include that breaks this, with its file and line, and fails.
#
#   bash scripts/check-layers.sh [SOURCE_FOLDER]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)

# The floors, from the ground up: the one place their order is written.
layers=(engine persistence background brushes qtshared toolbox dialogs app tools fuzz bench manual)
core=(engine persistence background brushes)
# Tests of the whole program, started from outside, stand with app/.
declare -A testFloor=([recovery]=app)

declare -A floor
for i in "${!layers[@]}"; do
    floor[${layers[$i]}]=$i
done

# The floor of a path inside the source tree; empty for a path of no layer.
floor_of() {
    local path=$1 first rest
    first=${path%%/*}
    if [ "$first" = tests ]; then
        rest=${path#tests/}
        if [ "$rest" = "${rest#*/}" ]; then
            echo 0 # a helper at the top of tests/
            return
        fi
        first=${rest%%/*}
        first=${testFloor[$first]:-$first}
    fi
    echo "${floor[$first]:-}"
}

is_core() {
    local folder
    for folder in "${core[@]}"; do
        [ "${1%%/*}" = "$folder" ] && return 0
    done
    return 1
}

failures=0
cd "$root"
while IFS= read -r -d '' file; do
    file=${file#./}
    own=$(floor_of "$file")
    [ -n "$own" ] || continue
    while IFS=: read -r line text; do
        if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            included=${BASH_REMATCH[1]}
            [[ $included == */* ]] || continue # the file's own folder, or a generated header
            theirs=$(floor_of "$included")
            [ -n "$theirs" ] || continue
            if [ "$theirs" -gt "$own" ]; then
                echo "$file:$line: includes \"$included\", from a folder above its own"
                failures=$((failures + 1))
            fi
        elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z]*)[/\>] ]] && is_core "$file"; then
            echo "$file:$line: includes <${BASH_REMATCH[1]}>: the core is plain C++, without Qt"
            failures=$((failures + 1))
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "${layers[@]}" tests \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0 2>/dev/null)

if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) point up; the floors, from the ground up: ${layers[*]}" >&2
    exit 1
fi
echo "every include points down (${layers[*]})"
