#!/usr/bin/env bash
# The set of releases: every one of this version is in SHA256SUMS, nothing else, and the
# sums hold.
source "$(dirname "$0")/checks.sh"
releases=("$tarball" "$deb")
[[ "$windows_build" == none ]] || releases+=("$setup" "$zip")
listed() {
	local names
	names=$(cd "$dist" && awk '{ print $2 }' SHA256SUMS | sort)
	[[ "$names" == "$(for r in "${releases[@]}"; do basename "$r"; done | sort)" ]] &&
		(cd "$dist" && sha256sum --quiet -c SHA256SUMS)
}
check sums "SHA256SUMS lists the ${#releases[@]} releases of version $version and their sums hold" listed
finish
