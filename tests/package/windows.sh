#!/usr/bin/env bash
# The Windows setup program and zip under Wine, in a fresh prefix of the test's own:
# silent install, the validator at the installed path, the "Apps & features" entry,
# installing twice and over an older version, a module held open by a running program,
# the first page in Chinese and in English (read back from a screenshot by OCR), and the
# uninstaller leaving nothing of ours. tests/package/run starts it inside a private Xvfb
# display and one Wine session (tools/xvfb/run, tools/wine/session) with WINEPREFIX set.
source "$(dirname "$0")/checks.sh"
source "$(dirname "$0")/windows-pages.sh"
: "${WINEPREFIX:?}" "${DISPLAY:?}"

w=$work/windows
mkdir -p "$w"
wine() { "$root/tools/wine/run" "$@"; }
server=/usr/lib/wine/wineserver
drive_c=$WINEPREFIX/drive_c
vst3=$drive_c/Program\ Files/Common\ Files/VST3
installed=$vst3/vanto-cadora.vst3
program_dir=$drive_c/Program\ Files/Cadora
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Cadora'
validator=$windows_build/bin/validator.exe
holdmodule=$windows_build/bin/Release/holdmodule.exe
installed_windows='C:\Program Files\Common Files\VST3\vanto-cadora.vst3'
uninstaller='C:\Program Files\Cadora\uninstall.exe'

windows_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
# A value of the uninstall entry as reg.exe shows it ("" when missing).
reg_value() {
	wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 \+REG_[A-Z_]\+ \+//p"
}
# The prefix's C: drive without the temp folders, which Windows programs share.
c_files() {
	(cd "$drive_c" && find . ! -ipath './users/*/temp*' ! -ipath './windows/temp*' | LC_ALL=C sort)
}
# The bundle shipped in the zip: the reference for every installed copy.
unzip -q "$zip" -d "$w/zip"
shipped=$w/zip/Cadora-$version-windows-x64/vanto-cadora.vst3
no_leftovers() { # nothing beside the bundle in the VST3 folder (no half-made or set-aside copies)
	local beside
	beside=$(find "$vst3" -mindepth 1 -maxdepth 1 ! -name vanto-cadora.vst3)
	[[ -z "$beside" ]] || { echo "beside the bundle: $beside"; return 1; }
}
installed_as_shipped() { same_tree "$shipped" "$installed" && no_leftovers; }
setup_silent() { # [SETUP]: runs a setup program silently, sets $status
	status=0
	wine "${1:-$setup}" /S >"$w/setup.log" 2>&1 || status=$?
}
validates() { # [-e]
	local out
	out=$(wine "$validator" "$@" "$installed_windows" 2>&1)
	grep -q 'Result: [0-9]* tests passed, 0 tests failed' <<<"$out" || { tail -n 20 <<<"$out"; return 1; }
}

c_files >"$w/c-before"

# --- Silent install -----------------------------------------------------------------
setup_silent
check setup "the setup program installs silently (/S) in a fresh prefix: exit code $status" eval '((status == 0))'
check setup "the installed bundle equals the zip's, byte for byte, and nothing lies beside it" installed_as_shipped
only_ours() { # the new files on C: are the bundle, the uninstaller and the licences
	local expected
	expected=$({
		cat "$w/c-before"
		echo "./Program Files/Common Files/VST3"
		(cd "$drive_c" && find "./Program Files/Common Files/VST3/vanto-cadora.vst3" "./Program Files/Cadora")
	} | LC_ALL=C sort -u)
	diff <(echo "$expected") <(c_files)
}
check setup "nothing else is written to C: (the bundle, <Program Files>\\Cadora\\uninstall.exe and the licences)" only_ours
check setup "the validator passes on the bundle at its installed path" validates
check setup "the validator -e (extensive) passes on the bundle at its installed path" validates -e

entry_right() {
	local size files_kb
	[[ "$(reg_value DisplayName)" == Cadora && "$(reg_value DisplayVersion)" == "$version" &&
		"$(reg_value Publisher)" == solvane ]] || { wine reg query "$key"; return 1; }
	[[ "$(reg_value DisplayIcon)" == "$uninstaller,0" && "$(reg_value UninstallString)" == "\"$uninstaller\"" &&
		-f "$program_dir/uninstall.exe" ]] || { wine reg query "$key"; return 1; }
	# The size shown: within a tenth of what the files take.
	size=$(($(reg_value EstimatedSize)))
	files_kb=$(du -sk --apparent-size "$installed" "$program_dir" | awk '{ s += $1 } END { print s }')
	((size * 10 >= files_kb * 9 && size * 10 <= files_kb * 11)) || { echo "EstimatedSize $size KiB, files $files_kb KiB"; return 1; }
}
check setup "\"Apps & features\" entry: Cadora, version $version, publisher, icon, uninstaller, size" entry_right

# --- Again, and over an older version -------------------------------------------------------
setup_silent
one_entry() { (($(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' | grep -ci 'cadora') == 1)); }
check setup "installing the same version again: exit code $status, one bundle as shipped, one entry" \
	eval '((status == 0)) && installed_as_shipped && one_entry && [[ "$(reg_value DisplayVersion)" == "$version" ]]'

# An older release, made here from the same bundle with a file that only it has.
older=0.9.0
cp -R "$shipped" "$w/older-bundle"
echo "only in the older release" >"$w/older-bundle/Contents/Resources/older-only.txt"
mkdir -p "$w/older"
CADORA_SETUP_ONLY=1 CADORA_SETUP_COMPRESSOR=zlib "$root/tools/package/windows.sh" "$older" "$w/older-bundle" \
	"$(sed -n 's/^CADORA_SDK_DIR:[A-Z]*=//p' "$linux_build/CMakeCache.txt")" "$w/older-work" "$w/older" >/dev/null
older_setup=$w/older/Cadora-$older-windows-x64-setup.exe
setup_silent "$older_setup"
check setup "the older release ($older, made for this test) installs: its file is there, the entry says $older" \
	eval '((status == 0)) && [[ -f "$installed/Contents/Resources/older-only.txt" && "$(reg_value DisplayVersion)" == "$older" ]]'
setup_silent
check setup "installing $version over $older: one bundle as shipped (the older file gone), entry $version, validator passes" \
	eval '((status == 0)) && installed_as_shipped && one_entry && [[ "$(reg_value DisplayVersion)" == "$version" ]] && validates'

# --- A running program holds the module ------------------------------------------------
hold_pid=
hold_start() {
	rm -f "$w/held"
	wine "$holdmodule" "$installed_windows\\Contents\\x86_64-win\\vanto-cadora.vst3" "$(windows_path "$w/held")" 300 \
		>"$w/hold.log" 2>&1 &
	hold_pid=$!
	local i
	for i in $(seq 150); do [[ -f "$w/held" ]] && return 0; sleep 0.2; done
	echo "holdmodule did not load the module"; cat "$w/hold.log"
	return 1
}
hold_stop() { [[ -z "$hold_pid" ]] || { kill "$hold_pid" 2>/dev/null; wait "$hold_pid" 2>/dev/null; hold_pid=; }; }
tree_sums "$installed" >"$w/sums-before-held"
unchanged() { diff "$w/sums-before-held" <(tree_sums "$installed") && no_leftovers && [[ "$(reg_value DisplayVersion)" == "$version" ]]; }
if check hold "a running program (holdmodule.exe) loads the installed module" hold_start; then
	setup_silent
	check hold "the setup program refuses while the module is in use: exit code $status (2), the old bundle unchanged" \
		eval '((status == 2)) && unchanged'
	# In place (_?=, which must stand unquoted at the end of the command line: a batch
	# file says it so), so that its exit code is the uninstaller's own.
	printf '@"%s" /S _?=C:\\Program Files\\Cadora\r\n@exit /b %%errorlevel%%\r\n' "$uninstaller" >"$w/uninstall-in-place.bat"
	status=0
	wine cmd /c "$(windows_path "$w/uninstall-in-place.bat")" >/dev/null 2>&1 || status=$?
	check hold "the uninstaller refuses too: exit code $status (2), the bundle and the entry unchanged" \
		eval '((status == 2)) && unchanged && [[ -f "$program_dir/uninstall.exe" ]]'
	pages_in_use
fi
hold_stop

# --- The first page in each language -----------------------------------------------------
pages_languages

# --- Uninstall ------------------------------------------------------------------------
# A Wine session that ends by itself once its programs have: the uninstaller runs on as a
# copy of itself in the temp folder, and the session's end is when it has finished.
"$server" -k 2>/dev/null
wine "$uninstaller" /S >/dev/null 2>&1
timeout 120 "$server" -w
check uninst "the uninstaller leaves no file or folder of ours on C:" diff "$w/c-before" <(c_files)
check uninst "the uninstaller removes the \"Apps & features\" entry" eval '! wine reg query "$key" >/dev/null 2>&1'
registry_clean() { # the registry files, written out, mention us nowhere
	timeout 120 "$server" -w
	! grep -il 'cadora\|vanto' "$WINEPREFIX"/*.reg
}
check uninst "no registry key or value of the prefix mentions Cadora any more" registry_clean
# The uninstaller ran as a copy of itself in the temp folder, which Windows deletes at the
# next restart, folder included.
after_restart() {
	wine wineboot -r >/dev/null 2>&1
	timeout 120 "$server" -w
	local left
	left=$(find "$drive_c/users" -ipath '*/temp/~nsu*')
	[[ -z "$left" ]] || { echo "left in the temp folder: $left"; return 1; }
	! grep -i 'nsu[0-9a-z]*\.tmp' "$WINEPREFIX"/*.reg
}
check uninst "after a restart (wineboot -r) the uninstaller's temp copy and its folder are gone as well" after_restart
finish
