#!/bin/sh
# Installs the Cadora VST3 plug-in from this folder, or removes it.
#   ./install.sh                  into ~/.vst3 (this user)
#   sudo ./install.sh --system    into /usr/lib/vst3 (every user)
#   ./install.sh --uninstall      removes it from ~/.vst3 (with --system: /usr/lib/vst3)
# An installed copy is replaced whole: the new bundle is copied beside it first and then
# renamed into place, so the folder never holds half of one.
set -eu

name=vanto-cadora.vst3
here=$(cd "$(dirname "$0")" && pwd)

say() { printf '%s\n' "$@"; }
fail() {
	say "$@" >&2
	exit 1
}
usage() {
	say "用法 / usage: ./install.sh [--system] [--uninstall]" \
		"  (无选项 / none)   安装到 ~/.vst3 / install into ~/.vst3" \
		"  --system          安装到 /usr/lib/vst3（需要 sudo）/ into /usr/lib/vst3 (needs sudo)" \
		"  --uninstall       卸载 / remove it"
}

system=0
uninstall=0
for arg in "$@"; do
	case $arg in
	--system) system=1 ;;
	--uninstall) uninstall=1 ;;
	-h | --help)
		usage
		exit 0
		;;
	*)
		usage >&2
		exit 2
		;;
	esac
done

if [ $system = 1 ]; then
	dest=/usr/lib/vst3
	[ "$(id -u)" = 0 ] || fail "安装到 $dest 需要管理员权限：sudo ./install.sh --system $*" \
		"Installing into $dest needs root: sudo ./install.sh --system $*"
else
	[ -n "${HOME:-}" ] || fail "HOME 未设置 / HOME is not set"
	dest=$HOME/.vst3
fi
target=$dest/$name

# A copy that the Debian package installed belongs to the package manager.
if command -v dpkg-query >/dev/null 2>&1 && dpkg-query -S "$target" >/dev/null 2>&1; then
	fail "$target 由 Debian 软件包 vanto-cadora 安装，请用 apt 管理：sudo apt remove vanto-cadora" \
		"$target belongs to the Debian package vanto-cadora: use apt (sudo apt remove vanto-cadora)"
fi

ours() { [ -f "$1/Contents/x86_64-linux/vanto-cadora.so" ] || [ -f "$1/Contents/Resources/moduleinfo.json" ]; }

if [ $uninstall = 1 ]; then
	if [ ! -e "$target" ]; then
		say "$dest 中没有安装 Cadora。/ Cadora is not installed in $dest."
		exit 0
	fi
	ours "$target" || fail "$target 不是 Cadora 插件，未删除。/ $target is not Cadora's bundle; left alone."
	rm -rf "$target"
	# ~/.vst3 goes too when nothing else is in it; the system folder stays.
	[ $system = 1 ] || rmdir "$dest" 2>/dev/null || true
	say "已卸载 Cadora：$target" "Cadora removed: $target"
	exit 0
fi

[ -f "$here/$name/Contents/x86_64-linux/vanto-cadora.so" ] ||
	fail "在 $here 中找不到 $name / $name is missing beside install.sh"
mkdir -p "$dest"
work=$(mktemp -d "$dest/.vanto-cadora.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$here/$name" "$work/$name"
chmod -R u+rwX,go+rX,go-w "$work/$name"
if [ -e "$target" ]; then
	ours "$target" || fail "$target 不是 Cadora 插件，未替换。/ $target is not Cadora's bundle; left alone."
	mv "$target" "$work/previous"
fi
if ! mv "$work/$name" "$target"; then
	[ ! -e "$work/previous" ] || mv "$work/previous" "$target"
	fail "无法写入 $target / cannot write $target"
fi
say "已安装 Cadora：$target" "Cadora installed: $target" \
	"请在宿主软件中重新扫描插件。/ Let your host rescan its plug-ins."
if command -v fc-list >/dev/null 2>&1 && [ -z "$(fc-list :lang=zh family 2>/dev/null | head -n 1)" ]; then
	say "提示：系统中没有中文字体，界面文字会显示为方框。请安装 fonts-noto-cjk 或 fonts-wqy-microhei。" \
		"Note: no Chinese font found; the plug-in's texts would show as boxes. Install fonts-noto-cjk or fonts-wqy-microhei."
fi
