# The setup program's windows as a singer sees them, on the test's Xvfb display: the
# first page and the in-use message, photographed and read back by OCR (tesseract), in
# Chinese on a Chinese Windows and in English elsewhere (sourced by windows.sh).

# The ids of the visible top-level windows of the display, one per line.
visible_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort -n; }
# Waits up to SECONDS for a visible window that is not among KNOWN (a list of ids); prints it.
new_window() { # SECONDS KNOWN...
	local seconds=$1 id i
	shift
	for i in $(seq $((seconds * 5))); do
		for id in $(visible_windows); do
			[[ " $* " == *" $id "* ]] || { sleep 0.5; echo "$id"; return 0; }
		done
		sleep 0.2
	done
	return 1
}
# A picture of one window, enlarged three times for OCR.
photograph() { # WINDOW OUT.png
	local X Y WIDTH HEIGHT
	eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
	import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2.raw.png" &&
		convert "$2.raw.png" -resize 300% "$2"
}
# The text OCR reads in a picture, without blanks (tesseract sets blanks between
# Chinese characters).
read_picture() { # PICTURE LANGUAGES
	tesseract "$1" - -l "$2" --psm 6 2>/dev/null | tr -d ' \t\n'
}
reads() { # PICTURE LANGUAGES TEXT...: every TEXT is read in the picture
	local text want
	text=$(read_picture "$1" "$2")
	shift 2
	for want in "$@"; do
		[[ "$text" == *"$want"* ]] || { echo "not read: $want; OCR read: $text"; return 1; }
	done
}

# Starts the setup program with its pages in LOCALE; sets $page to its window.
open_setup() { # LOCALE
	local before
	before=$(visible_windows)
	env LC_ALL="$1" LANG="$1" "$root/tools/wine/run" "$setup" >"$w/interactive.log" 2>&1 &
	page=$(new_window 60 $before) || { echo "no setup window appeared"; return 1; }
}

# With the module held: the Chinese first page, then the in-use message after "下一步".
pages_in_use() {
	local known
	open_setup zh_CN.UTF-8 || { fail pages "the setup program's window did not appear"; return; }
	photograph "$page" "$w/page-zh.png"
	check pages "the first page is Chinese (OCR of build/package-test/windows/page-zh.png reads 欢迎使用, 安装程序, 插件)" \
		reads "$w/page-zh.png" chi_sim 欢迎使用 安装程序 插件
	known=$(visible_windows)
	xdotool windowfocus --sync "$page" key Return # 安装
	if message=$(new_window 30 $known); then
		photograph "$message" "$w/in-use-zh.png"
		check pages "with the module held it says so (OCR of in-use-zh.png reads 正在被一个程序使用, 请关闭该程序, 重试)" \
			reads "$w/in-use-zh.png" chi_sim 正在被一个程序使用 请关闭该程序 重试
		xdotool windowfocus --sync "$message" key Escape
		sleep 2
	else
		fail pages "no message appeared after 下一步 while the module is held"
	fi
	check pages "after the message is cancelled the old bundle is unchanged" unchanged
	"$server" -k
}

# The first page of a setup program started in an English locale is English.
pages_languages() {
	wine rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1
	if open_setup en_US.UTF-8; then
		photograph "$page" "$w/page-en.png"
		check pages "in an English locale the first page is English (OCR of page-en.png reads Welcome to Cadora, Click Install to start)" \
			reads "$w/page-en.png" eng WelcometoCadora ClickInstalltostart
	else
		fail pages "the setup program's window did not appear"
	fi
	"$server" -k
}
