#!/usr/bin/env bash
# The Debian package: the bundle in /usr/lib/vst3 with its module stripped. FFTW is not
# carried in the package but named in Depends like every other library the module needs:
# dpkg-shlibdeps works those out from the module itself. A CJK font is recommended (the
# plug-in's texts are Chinese).
# Usage: deb.sh VERSION BUNDLE SDK_DIR WORK_DIR DIST_DIR -> DIST_DIR/vanto-cadora_VERSION_amd64.deb
set -euo pipefail
source "$(dirname "$0")/common.sh"
version=$1 bundle=$2 sdk=$3 work=$4 dist=$5
package=vanto-cadora
epoch=$(source_epoch)
root=$work/root
rm -rf "$work"
mkdir -p "$root/DEBIAN" "$root/usr/lib/vst3" "$root/usr/share/doc/$package"

staged=$root/usr/lib/vst3/$bundle_name
copy_bundle "$bundle" "$staged"
module=$staged/Contents/x86_64-linux/vanto-cadora.so
strip --strip-unneeded "$module"
# The run path ($ORIGIN) only serves a private FFTW beside the module, which the package
# does not carry: the system's is found the usual way.
chrpath -d "$module" >/dev/null

# Depends from the module's real needs. dpkg-shlibdeps reads a debian/control of the
# package it works for.
mkdir -p "$work/src/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: amd64\n' "$package" "$package" >"$work/src/debian/control"
depends=$(cd "$work/src" && dpkg-shlibdeps -O -e "$module" 2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p') ||
	{ cat "$work/shlibdeps.log"; exit 1; }
[[ -n "$depends" ]] || { cat "$work/shlibdeps.log"; echo "dpkg-shlibdeps gave no Depends" >&2; exit 1; }

doc=$root/usr/share/doc/$package
sed "s/@YEAR@/$(date -u -d "@$epoch" +%Y)/" "$package_dir/debian/copyright" >"$doc/copyright"
{
	printf '\n==== VST3 SDK (built into the module) ====\n\n'
	cat "$sdk/LICENSE.txt"
	printf '\n==== VSTGUI (built into the module) ====\n\n'
	cat "$sdk/vstgui4/LICENSE"
} >>"$doc/copyright"
sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$(date -R -u -d "@$epoch")/" \
	"$package_dir/debian/changelog.in" | gzip -9n >"$doc/changelog.gz"

installed_size=$(du -sk --apparent-size "$root/usr" | cut -f1)
sed -e "s/@VERSION@/$version/g" -e "s/@DEPENDS@/$depends/" -e "s/@SIZE@/$installed_size/" \
	"$package_dir/debian/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
find "$root" -type d -exec chmod 755 {} +
find "$root" -type f -exec chmod 644 {} +

SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz --build "$root" \
	"$dist/${package}_${version}_amd64.deb" >/dev/null
