# Checks and the helpers the parts of the release tests share (sourced by each part;
# tests/package/run counts their "ok" and "FAIL" lines).
set -uo pipefail
: "${work:?run the release tests through tests/package/run}"

passed=0
failed=0
pass() { passed=$((passed + 1)); printf 'ok    %-8s %s\n' "$1" "$2"; }
fail() {
	failed=$((failed + 1))
	printf 'FAIL  %-8s %s\n' "$1" "$2"
	[[ -z "${3:-}" ]] || printf '%s\n' "$3" | tail -n 20 | sed 's/^/      | /'
	return 0
}
# check NAME DETAIL COMMAND...: passes when the command succeeds; its output is shown
# only when it fails.
check() {
	local name=$1 detail=$2 out
	shift 2
	if out=$("$@" 2>&1); then pass "$name" "$detail"; else fail "$name" "$detail" "$out"; fi
}

# Every file under a folder with its SHA-256, by relative path: two folders with the same
# listing hold the same files, byte for byte.
tree_sums() { # DIR
	(cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}
same_tree() { # DIR_A DIR_B: prints the difference when they differ
	diff <(tree_sums "$1") <(tree_sums "$2")
}

# Runs a command in a mount namespace of its own in which /usr/lib is an overlay: the
# real /usr/lib below, the folder UPPER above it. What the command writes to /usr/lib
# lands in UPPER; the machine's /usr/lib never changes. LOWER (optional, before --)
# is laid between them, read-only: an unpacked package's usr/lib, for example.
with_usr_lib_overlay() { # UPPER [LOWER] -- COMMAND...
	local upper=$1 lower=
	shift
	[[ "$1" == -- ]] || { lower=$1; shift; }
	shift
	local scratch
	scratch=$(mktemp -d "$work/overlay.XXXXXX")
	mkdir -p "$upper" "$scratch/work"
	unshare --mount --propagation private -- bash -c '
		lowers=/usr/lib
		[[ -z "$2" ]] || lowers=$2:/usr/lib
		mount -t overlay overlay -o "lowerdir=$lowers,upperdir=$1,workdir=$3" /usr/lib || exit 125
		shift 3
		exec "$@"' overlay "$upper" "$lower" "$scratch/work" "$@"
}

# Ends a part: its status says whether every check passed.
finish() { ((failed == 0)); }
