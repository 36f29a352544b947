#!/usr/bin/env bash
# Fetches the source of a Debian package (as the system's own Debian release has it) into a folder,
# through apt with a private list of sources, so the system's apt setup stays as it is.
#
#   bash scripts/debian-source.sh PACKAGE FOLDER [APT_FOLDER]
#
# The unpacked, patched source ends up in FOLDER/PACKAGE-VERSION/; the path is printed.
set -euo pipefail
package="$1"
folder="$2"
apt_dir="${3:-$folder/apt}"

rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$folder"
: >"$apt_dir/sources.list"
if [ -f /etc/apt/sources.list ]; then
  grep -E '^deb [^ ]+/debian(-security)?/? ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$apt_dir/sources.list" || true
fi
for f in /etc/apt/sources.list.d/*.sources; do
  if [ -f "$f" ] && grep -q debian-archive-keyring "$f"; then
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  fi
done
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
apt-get "${apt_options[@]}" update -qq
# The release's own version first (a security mirror may list a newer one that it does not hold).
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
(cd "$folder" && { apt-get "${apt_options[@]}" source -qq "$package/$codename" >/dev/null 2>&1 ||
  apt-get "${apt_options[@]}" source -qq "$package" >/dev/null 2>&1; })
source_dir="$(find "$folder" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -1)"
[ -n "$source_dir" ] || { echo "no source of $package could be fetched" >&2; exit 1; }
echo "$source_dir"
