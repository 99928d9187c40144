#!/usr/bin/env bash
# The Debian package: lintian, its fields against the module's real needs, installed and
# purged by dpkg in a throw-away root, and found there by Ardour's VST3 scanner under
# /usr/lib/vst3.
source "$(dirname "$0")/checks.sh"

d=$work/deb
mkdir -p "$d"

lintian --allow-root --tag-display-limit 0 "$deb" >"$d/lintian.log" 2>&1
lintian_status=$?
lintian_clean() {
	! grep -qE '^E: ' "$d/lintian.log" && ((lintian_status == 0)) && return 0
	grep -E '^E: ' "$d/lintian.log"
	echo "lintian exited with $lintian_status"
	return 1
}
check deb "lintian reports no error ($(grep -c '^W: ' "$d/lintian.log") warnings, in build/package-test/deb/lintian.log)" \
	lintian_clean

field() { dpkg-deb -f "$deb" "$1"; }
fields_right() {
	[[ "$(field Package)" == vanto-cadora && "$(field Version)" == "$version" &&
		"$(field Architecture)" == amd64 && "$(field Recommends)" == *fonts-noto-cjk* ]]
}
check deb "Package vanto-cadora, Version $version, Architecture amd64, a CJK font recommended" fields_right

# Each library the packaged module needs is found on this machine, and the package
# that holds it is among the Depends.
module_path=usr/lib/vst3/vanto-cadora.vst3/Contents/x86_64-linux/vanto-cadora.so
mkdir -p "$d/unpacked"
dpkg-deb -x "$deb" "$d/unpacked"
# The package that installed a library file; Debian 12 merges /lib into /usr/lib, and
# dpkg knows each file under the path its package gave.
owner_of() { # PATH
	local p candidates=("$1" "$(readlink -f "$1")")
	for p in "${candidates[@]}"; do
		candidates+=("${p#/usr}" "/usr$p")
	done
	for p in "${candidates[@]}"; do
		dpkg -S "$p" 2>/dev/null | head -n 1 | cut -d: -f1 | grep . && return 0
	done
	return 1
}
depends_cover_needs() {
	local names lib path owner missing=()
	# The package names in Depends, alternatives included, without versions.
	names=$(field Depends | tr ',|' '\n\n' | sed 's/(.*//; s/:.*//; s/ //g' | grep .)
	for lib in $(objdump -p "$d/unpacked/$module_path" | awk '$1 == "NEEDED" { print $2 }'); do
		path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ { print $NF; exit }')
		[[ -n "$path" ]] || { missing+=("$lib (not on this machine)"); continue; }
		owner=$(owner_of "$path") || { missing+=("$lib (no package)"); continue; }
		grep -qxF -- "$owner" <<<"$names" || missing+=("$lib ($owner)")
	done
	((${#missing[@]} == 0)) || { echo "not covered by Depends: ${missing[*]}"; return 1; }
}
check deb "Depends names the package of every library the module needs ($(objdump -p "$d/unpacked/$module_path" | grep -c NEEDED) libraries)" \
	depends_cover_needs

no_scripts() {
	dpkg-deb -e "$deb" "$d/control"
	[[ "$(ls "$d/control" | sort | paste -sd' ')" == "control md5sums" ]]
}
check deb "the package has no maintainer scripts: installing and removing only unpack and delete its files" no_scripts

# A throw-away root whose package database is a copy of this machine's: the Depends
# must be satisfied as they would be here.
r=$d/root
mkdir -p "$r/var/lib/dpkg/info" "$r/var/lib/dpkg/updates" "$r/var/lib/dpkg/triggers" "$r/var/log"
cp /var/lib/dpkg/status "$r/var/lib/dpkg/status"
touch "$r/var/lib/dpkg/available"
user_files() { (cd "$r" && find . ! -path './var/lib/dpkg*' ! -path './var/log*' | LC_ALL=C sort); }
user_files >"$d/before"
dpkg_root() { dpkg --root="$r" --log="$r/var/log/dpkg.log" "$@" >>"$d/dpkg.log" 2>&1; }
installed_whole() {
	dpkg_root -i "$deb" || { tail -n 5 "$d/dpkg.log"; return 1; }
	diff <(dpkg --root="$r" -L vanto-cadora | grep -v '^/\.$' | LC_ALL=C sort) \
		<(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$' | LC_ALL=C sort) &&
		same_tree "$d/unpacked/usr" "$r/usr"
}
check deb "dpkg installs it into a throw-away root (Depends met by this machine's packages); every file as packaged" \
	installed_whole

# Ardour's scanner as the real-host test runs it, with the root's /usr/lib/vst3 laid
# over the machine's /usr/lib.
scan_home=$d/scan-home
scanner_finds() {
	mkdir -p "$scan_home"
	with_usr_lib_overlay "$d/overlay-upper" "$r/usr/lib" -- env HOME="$scan_home" \
		XDG_CONFIG_HOME="$scan_home/.config" XDG_CACHE_HOME="$scan_home/.cache" \
		LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -v -f \
		/usr/lib/vst3/vanto-cadora.vst3 >"$d/scan.log" 2>&1 || { tail -n 20 "$d/scan.log"; return 1; }
	grep -q "Found Plugin: vanto-cadora" "$d/scan.log" && ! grep -qiE '^\[(error|warning)\]' "$d/scan.log" &&
		grep -rqs '/usr/lib/vst3/vanto-cadora.vst3' "$scan_home/.cache/ardour7/vst" ||
		{ tail -n 20 "$d/scan.log"; return 1; }
}
check deb "Ardour's VST3 scanner finds Cadora at /usr/lib/vst3/vanto-cadora.vst3 and caches it, without errors" \
	scanner_finds

purged_clean() {
	dpkg_root --purge vanto-cadora || { tail -n 5 "$d/dpkg.log"; return 1; }
	[[ -z "$(dpkg-query --admindir="$r/var/lib/dpkg" -W -f='${Status}' vanto-cadora 2>/dev/null | grep -v not-installed)" ]] &&
		diff "$d/before" <(user_files)
}
check deb "dpkg --purge removes it again: the root holds exactly what it held before" purged_clean
finish
