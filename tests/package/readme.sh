#!/usr/bin/env bash
# The README as a singer reads it: the download section first, and its statement of the
# oldest systems in step with what the released binaries need.
source "$(dirname "$0")/checks.sh"

readme=$root/README.md
requirements=$root/build/package/requirements.txt
first_section() { [[ "$(grep -m 1 '^## ' "$readme")" == "## 下载与安装 / Download and install" ]]; }
check readme "the README's first section is \"下载与安装 / Download and install\"" first_section

# The highest symbol versions the Linux files take, and every DLL the Windows files
# import, are named in the README: a change that raises the floor fails here until the
# README says so.
highest() { awk -v k="$1" '$3 == k { print $4 }' "$requirements" | sort -uV | tail -n 1; }
named_in_readme() { # VALUE...
	local missing=() value
	for value in "$@"; do grep -qiF -- "$value" "$readme" || missing+=("$value"); done
	((${#missing[@]} == 0)) || { echo "not in the README: ${missing[*]}"; return 1; }
}
for kind in glibc glibcxx; do
	check readme "the README names the highest $kind symbol version the Linux files need ($(highest "$kind"))" \
		named_in_readme "$(highest "$kind")"
done
if [[ "$windows_build" != none ]]; then
	mapfile -t dlls < <(awk '$1 == "windows" && $3 == "dll" { print $4 }' "$requirements" | sort -fu)
	check readme "the README names every DLL the Windows files import (${#dlls[@]})" named_in_readme "${dlls[@]}"
fi
finish
