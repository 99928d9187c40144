#!/usr/bin/env bash
# The Linux tarball: install.sh into a temporary HOME and, through an overlay, into
# /usr/lib/vst3; the installed bundle loads in the validator with the system's FFTW out of
# the way, and the FFTW it loads is its own.
source "$(dirname "$0")/checks.sh"

t=$work/tarball
validator=$linux_build/bin/Release/validator
mkdir -p "$t/home"
tar -xzf "$tarball" -C "$t"
unpacked=$t/cadora-$version-linux-x86_64
script=$unpacked/install.sh
shipped=$unpacked/vanto-cadora.vst3
home=$t/home
installed=$t/home/.vst3/vanto-cadora.vst3
as_user() { env -u XDG_CONFIG_HOME HOME="$home" "$@"; }

check tarball "the tarball holds install.sh, 安装说明.txt, the licences and the bundle with libfftw3.so.3" \
	test -x "$script" -a -f "$unpacked/安装说明.txt" -a -f "$unpacked/THIRD-PARTY-LICENSES.txt" \
	-a -f "$shipped/Contents/x86_64-linux/libfftw3.so.3" -a -f "$shipped/Contents/x86_64-linux/vanto-cadora.so"

installs_whole() { as_user "$script" >/dev/null && same_tree "$shipped" "$installed"; }
check tarball "install.sh installs the bundle into ~/.vst3, every file equal to the tarball's" installs_whole

# The loader's own account of which files it loaded (LD_DEBUG) while the machine's
# libfftw3.so.3 is covered by an empty file in a mount namespace of this test.
system_fftw=$(readlink -f "$(ldconfig -p | awk '$1 == "libfftw3.so.3" && /x86-64/ { print $NF; exit }')")
validate_own_fftw() {
	local log=$t/ld-debug
	rm -f "$log".*
	unshare --mount --propagation private -- bash -c '
		mount --bind /dev/null "$1" || exit 125
		# Nothing else can load the system copy now.
		if /usr/bin/python3 -c "import ctypes; ctypes.CDLL(\"libfftw3.so.3\")" 2>/dev/null; then
			echo "the system FFTW still loads"; exit 1
		fi
		HOME=$2 LD_DEBUG=files LD_DEBUG_OUTPUT=$3 "$4" "$5"' \
		hide "$system_fftw" "$home" "$log" "$validator" "$installed" >"$t/validator.log" 2>&1 ||
		{ tail -n 20 "$t/validator.log"; return 1; }
	grep -q 'Result: [0-9]* tests passed, 0 tests failed' "$t/validator.log" || { tail -n 20 "$t/validator.log"; return 1; }
	local loaded
	loaded=$(cat "$log".* | sed -n 's/.*calling init: \(.*libfftw3\.so\.3\)$/\1/p' | sort -u)
	[[ "$loaded" == "$installed/Contents/x86_64-linux/libfftw3.so.3" ]] ||
		{ echo "libfftw3.so.3 initialised from: ${loaded:-nowhere}"; return 1; }
}
check tarball "with the system FFTW hidden the validator passes on ~/.vst3's bundle, which loads its own libfftw3.so.3" \
	validate_own_fftw

again_whole() {
	as_user "$script" >/dev/null && same_tree "$shipped" "$installed" &&
		[[ -z "$(find "$home/.vst3" -mindepth 1 -maxdepth 1 ! -name vanto-cadora.vst3)" ]]
}
check tarball "install.sh over an installed copy leaves one bundle, equal to the tarball's, and nothing beside it" again_whole

uninstalls() { as_user "$script" --uninstall >/dev/null && [[ -z "$(find "$home" -mindepth 1)" ]]; }
check tarball "install.sh --uninstall removes the bundle and the ~/.vst3 it made; the HOME is empty again" uninstalls

bad_option() {
	local status=0
	as_user "$script" --sytem >/dev/null 2>&1 || status=$?
	((status == 2)) && [[ -z "$(find "$home" -mindepth 1)" ]]
}
check tarball "install.sh with an unknown option exits 2 and installs nothing" bad_option

# --system writes /usr/lib/vst3: seen through the overlay, so the machine keeps its own.
upper=$t/usr-lib
system_install() {
	with_usr_lib_overlay "$upper" -- "$script" --system >/dev/null &&
		same_tree "$shipped" "$upper/vst3/vanto-cadora.vst3"
}
check tarball "install.sh --system installs the bundle into /usr/lib/vst3 (an overlay)" system_install
system_uninstall() {
	with_usr_lib_overlay "$upper" -- "$script" --system --uninstall >/dev/null &&
		[[ ! -e "$upper/vst3/vanto-cadora.vst3" ]]
}
check tarball "install.sh --system --uninstall removes it from /usr/lib/vst3" system_uninstall
finish
