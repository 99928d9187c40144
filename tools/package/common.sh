# What the release scripts share (sourced by tools/package/make and its parts).

package_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
project_root=$(cd "$package_dir/../.." && pwd)
bundle_name=vanto-cadora.vst3

# One CMake cache variable of a build tree.
cache_value() { # BUILD_DIR NAME
	sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" | head -n 1
}

# The version a bundle's moduleinfo.json carries.
bundle_version() { # BUNDLE
	sed -n 's/^[[:space:]]*"Version":[[:space:]]*"\([^"]*\)".*/\1/p' "$1/Contents/Resources/moduleinfo.json" | head -n 1
}

# The time stamp every archive gives its files: the last commit's, so that the same
# sources make the same archives.
source_epoch() {
	git -C "$project_root" log -1 --format=%ct 2>/dev/null || date +%s
}

# Copies a bundle folder as it is (modes normalised: folders 755, files 644).
copy_bundle() { # FROM TO
	rm -rf "$2"
	mkdir -p "$(dirname "$2")"
	cp -R "$1" "$2"
	find "$2" -type d -exec chmod 755 {} +
	find "$2" -type f -exec chmod 644 {} +
}

# The installation text with the version filled in.
install_notes() { # VERSION
	sed "s/@VERSION@/$1/g" "$package_dir/install-notes.txt"
}

# The licences of the libraries built into the module (VST3 SDK, VSTGUI) and of the FFTW
# library that comes with it, read from the sources and binaries they belong to.
third_party_licenses() { # SDK_DIR FFTW_BINARY
	local fftw
	fftw=$(strings "$2" | grep -o -m 1 'fftw-3\.[0-9.]*[0-9]' | head -n 1 || true)
	[[ -n "$fftw" ]] || { echo "no FFTW version string in $2" >&2; return 1; }
	cat <<EOF
Cadora contains or comes with the following libraries. Their licences follow.
Cadora 包含或附带以下第三方库，其许可全文如下。

1. FFTW ($fftw), by Matteo Frigo and Steven G. Johnson (Massachusetts Institute of
   Technology): the FFTW library beside the plug-in module (${2##*/}), used for key
   detection. It is free software under the GNU General Public License, version 2 or
   later. It was built from Debian's fftw3 source package (the corresponding source).
2. VST3 SDK, Steinberg Media Technologies GmbH: built into the plug-in module.
3. VSTGUI, Steinberg Media Technologies GmbH: built into the plug-in module.

==== FFTW: copyright (Debian's record of the fftw3 sources) ====

EOF
	cat /usr/share/doc/libfftw3-double3/copyright
	printf '\n==== FFTW: GNU General Public License, version 2 ====\n\n'
	cat /usr/share/common-licenses/GPL-2
	printf '\n==== VST3 SDK ====\n\n'
	cat "$1/LICENSE.txt"
	printf '\n==== VSTGUI ====\n\n'
	cat "$1/vstgui4/LICENSE"
}

# A text file as Windows Notepad reads it best: UTF-8 with a byte-order mark, CRLF lines.
windows_text() { # IN OUT
	{ printf '\xef\xbb\xbf'; sed 's/\r*$/\r/' "$1"; } >"$2"
}

# A reproducible tar.gz of one folder: sorted, owned by root, stamped with EPOCH.
make_tarball() { # PARENT_DIR FOLDER OUT EPOCH
	tar --sort=name --mtime="@$4" --owner=0 --group=0 --numeric-owner \
		-C "$1" -cf - "$2" | gzip -9n >"$3"
}
