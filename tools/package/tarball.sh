#!/usr/bin/env bash
# The Linux release from the built bundle: the bundle with its module stripped and FFTW
# (libfftw3.so.3, the one the module is linked against) beside the module, where its run
# path finds it first, so no system FFTW is needed; install.sh, the installation text and
# the licences.
# Usage: tarball.sh VERSION BUNDLE SDK_DIR WORK_DIR DIST_DIR
#   -> DIST_DIR/cadora-VERSION-linux-x86_64.tar.gz
set -euo pipefail
source "$(dirname "$0")/common.sh"
version=$1 bundle=$2 sdk=$3 work=$4 dist=$5
base=cadora-$version-linux-x86_64
folder=$work/$base
rm -rf "$work"
mkdir -p "$folder"

staged=$folder/$bundle_name
copy_bundle "$bundle" "$staged"
modules=$staged/Contents/x86_64-linux
strip --strip-unneeded "$modules/vanto-cadora.so"
fftw=$(ldd "$bundle/Contents/x86_64-linux/vanto-cadora.so" | awk '$1 == "libfftw3.so.3" { print $3 }')
[[ -f "$fftw" ]] || { echo "the module's libfftw3.so.3 was not found (ldd)" >&2; exit 1; }
cp "$(readlink -f "$fftw")" "$modules/libfftw3.so.3"
chmod 644 "$modules/libfftw3.so.3"

cp "$package_dir/install.sh" "$folder/install.sh"
chmod 755 "$folder/install.sh"
install_notes "$version" >"$folder/安装说明.txt"
third_party_licenses "$sdk" "$modules/libfftw3.so.3" >"$folder/THIRD-PARTY-LICENSES.txt"
make_tarball "$work" "$base" "$dist/$base.tar.gz" "$(source_epoch)"
