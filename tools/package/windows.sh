#!/usr/bin/env bash
# The Windows releases from the built bundle: the portable zip and the setup program.
# Usage: windows.sh VERSION BUNDLE SDK_DIR WORK_DIR DIST_DIR
#   -> DIST_DIR/Cadora-VERSION-windows-x64.zip and Cadora-VERSION-windows-x64-setup.exe
# With CADORA_SETUP_ONLY=1 only the setup program is made (the tests' older stamp).
set -euo pipefail
source "$(dirname "$0")/common.sh"
version=$1 bundle=$2 sdk=$3 work=$4 dist=$5
epoch=$(source_epoch)
base=Cadora-$version-windows-x64

# The zip's folder: the bundle, the installation text and the licences.
folder=$work/$base
rm -rf "$work"
mkdir -p "$folder"
copy_bundle "$bundle" "$folder/$bundle_name"
install_notes "$version" >"$work/notes.txt"
windows_text "$work/notes.txt" "$folder/安装说明.txt"
third_party_licenses "$sdk" "$folder/$bundle_name/Contents/x86_64-win/libfftw3-3.dll" >"$work/licenses.txt"
windows_text "$work/licenses.txt" "$folder/THIRD-PARTY-LICENSES.txt"
if [[ "${CADORA_SETUP_ONLY:-0}" != 1 ]]; then
	python3 "$package_dir/makezip.py" "$dist/$base.zip" "$folder" "$epoch"
fi

# The setup program. The uninstaller's list of what to remove is the staged bundle's.
staged=$folder/$bundle_name
remove=$work/remove-bundle.nsh
{
	(cd "$staged" && find . -type f | LC_ALL=C sort) | while read -r f; do
		f=${f#./}
		[[ "$f" != *[\"\$\`]* ]] || { echo "unusable file name for the installer: $f" >&2; exit 1; }
		printf 'Delete "$Target\\%s"\n' "${f//\//\\}"
	done
	(cd "$staged" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r d; do
		d=${d#./}
		printf 'RMDir "$Target\\%s"\n' "${d//\//\\}"
	done
	printf 'RMDir "$Target"\n'
} >"$remove"
size_kb=$(du -sk --apparent-size "$staged" "$folder/THIRD-PARTY-LICENSES.txt" | awk '{ s += $1 } END { print s + 100 }')
mkdir -p "$work/extras"
cp "$folder/THIRD-PARTY-LICENSES.txt" "$work/extras/"
defines=(-DVERSION="$version" -DBUNDLE="$staged" -DEXTRAS="$work/extras" -DREMOVE_BUNDLE="$remove"
	-DSIZE_KB="$size_kb" -DICON="$project_root/resources/cadora.ico"
	-DSIDE_PICTURE="$project_root/resources/setup-side.bmp" -DOUTFILE="$dist/$base-setup.exe")
[[ -z "${CADORA_SETUP_COMPRESSOR:-}" ]] || defines+=(-DCOMPRESSOR="$CADORA_SETUP_COMPRESSOR")
# makensis stamps nothing with the time but the PE header: SOURCE_DATE_EPOCH fixes that.
SOURCE_DATE_EPOCH=$epoch makensis -V2 -INPUTCHARSET UTF8 "${defines[@]}" "$package_dir/installer.nsi" \
	>"$work/makensis.log" 2>&1 || { cat "$work/makensis.log"; exit 1; }
grep -i 'warning' "$work/makensis.log" || true
