; Cadora's Windows setup program: NSIS 3, Unicode, an x86-64 program (so it sees the 64-bit
; file system and registry as they are). Made by tools/package/windows.sh, which defines:
;   VERSION        the project version, for example 9.9.0
;   BUNDLE         the staged vanto-cadora.vst3 folder to install
;   EXTRAS         a folder with THIRD-PARTY-LICENSES.txt, installed beside the uninstaller
;   REMOVE_BUNDLE  an include file of Delete/RMDir lines that remove exactly the bundle's
;                  files and folders under $Target (written from the staged bundle)
;   SIZE_KB        the installed size in KiB, shown in "Apps & features"
;   ICON           the program icon (.ico)
;   SIDE_PICTURE   the picture beside the first and last pages (164 x 314 .bmp)
;   OUTFILE        the setup program to write
;   COMPRESSOR     optional: zlib for quick test builds (lzma otherwise)
;
; The bundle goes to <64-bit Common Files>\VST3\vanto-cadora.vst3, the standard place of
; VST3 plug-ins; the uninstaller and the licences of the libraries in the module to
; <Program Files>\Cadora. A bundle that a running program holds open is never touched:
; the setup program says so and stops (exit code 2), and the bundle stays as it was. An
; update is unpacked beside the old bundle first and swapped in by renaming, so the
; bundle's folder never holds half of one.

Unicode true
Target amd64-unicode
!ifdef COMPRESSOR
  SetCompressor ${COMPRESSOR}
!else
  SetCompressor /SOLID lzma
!endif
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true
AllowSkipFiles off

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Cadora"
!define BUNDLE_NAME "vanto-cadora.vst3"
!define PUBLISHER "solvane"

Name "Cadora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Cadora"
BrandingText "Cadora ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Cadora"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "Cadora VST3 plug-in setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

Var Target ; the installed bundle's folder
Var Busy   ; a file of the installed bundle that a program holds open, or empty

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(FinishText)"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one NSIS falls back on; .onInit chooses explicitly.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString WelcomeText ${LANG_SIMPCHINESE} "本向导将把 Cadora ${VERSION} VST3 插件安装到$\r$\n$\r$\n$COMMONFILES64\VST3\${BUNDLE_NAME}$\r$\n$\r$\n这是所有 VST3 宿主查找插件的标准位置。如已安装旧版本，将被替换。$\r$\n$\r$\n安装前请关闭正在使用 Cadora 的宿主软件（编曲或直播软件）。$\r$\n$\r$\n点击“安装”开始。"
LangString WelcomeText ${LANG_ENGLISH} "This wizard installs the Cadora ${VERSION} VST3 plug-in into$\r$\n$\r$\n$COMMONFILES64\VST3\${BUNDLE_NAME}$\r$\n$\r$\nthe standard place where every VST3 host looks for plug-ins. An installed older version is replaced.$\r$\n$\r$\nClose any host (DAW or streaming software) that has Cadora loaded before you go on.$\r$\n$\r$\nClick Install to start."
LangString FinishText ${LANG_SIMPCHINESE} "Cadora ${VERSION} 已安装。$\r$\n$\r$\n请在宿主软件中重新扫描插件，然后把 Cadora 插入伴奏（音乐）轨道。$\r$\n$\r$\n卸载：Windows 设置 → 应用 → 应用和功能 → Cadora。"
LangString FinishText ${LANG_ENGLISH} "Cadora ${VERSION} is installed.$\r$\n$\r$\nLet your host rescan its plug-ins, then insert Cadora on the music (backing track) channel.$\r$\n$\r$\nTo uninstall: Windows Settings → Apps → Apps & features → Cadora."
LangString InUse ${LANG_SIMPCHINESE} "Cadora 正在被一个程序使用（例如已加载它的编曲或直播软件），现在无法替换或删除：$\r$\n$\r$\n$Busy$\r$\n$\r$\n请关闭该程序后点击“重试”。点击“取消”将停止，已安装的 Cadora 保持原样。"
LangString InUse ${LANG_ENGLISH} "Cadora is in use by a program (a DAW or streaming software that has it loaded) and cannot be replaced or removed now:$\r$\n$\r$\n$Busy$\r$\n$\r$\nClose that program, then click Retry. Cancel stops here and leaves the installed Cadora as it is."
LangString InUseStopped ${LANG_SIMPCHINESE} "Cadora 正在使用中，已停止；已安装的版本未被改动。"
LangString InUseStopped ${LANG_ENGLISH} "Cadora is in use: stopped; the installed version is unchanged."
LangString WriteFailed ${LANG_SIMPCHINESE} "无法写入 $COMMONFILES64\VST3（磁盘已满或没有权限）。已安装的版本未被改动。"
LangString WriteFailed ${LANG_ENGLISH} "Cannot write to $COMMONFILES64\VST3 (disk full or no permission). The installed version is unchanged."

; Chinese where the user's Windows speaks Chinese, English everywhere else.
!macro ChooseLanguage
  System::Call 'kernel32::GetUserDefaultUILanguage() i .r0'
  IntOp $0 $0 & 0x3FF ; the primary language
  ${If} $0 = 0x04     ; LANG_CHINESE
    StrCpy $LANGUAGE ${LANG_SIMPCHINESE}
  ${Else}
    StrCpy $LANGUAGE ${LANG_ENGLISH}
  ${EndIf}
!macroend

Function .onInit
  SetRegView 64
  !insertmacro ChooseLanguage
  StrCpy $Target "$COMMONFILES64\VST3\${BUNDLE_NAME}"
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro ChooseLanguage
  StrCpy $Target "$COMMONFILES64\VST3\${BUNDLE_NAME}"
FunctionEnd

; The in-use test of one file, as a callback of Locate ($R9: the file's path). Windows
; refuses write access to a module that a process has loaded, and to any file that a
; program holds open without sharing; a file only marked read-only is not in use.
!macro InUseCallback un
Function ${un}CheckFileFree
  System::Call 'kernel32::CreateFileW(w R9, i 0x40000000, i 0, p 0, i 3, i 0x80, p 0) p .R0 ?e'
  Pop $R1
  ${If} $R0 == -1
    System::Call 'kernel32::GetFileAttributesW(w R9) i .R2'
    IntOp $R2 $R2 & 1 ; FILE_ATTRIBUTE_READONLY
    ${If} $R2 = 0
    ${AndIf} $R1 <> 2 ; the file went away meanwhile
      StrCpy $Busy $R9
      Push StopLocate
      Return
    ${EndIf}
  ${Else}
    System::Call 'kernel32::CloseHandle(p R0)'
  ${EndIf}
  Push ""
FunctionEnd

; Returns when no file of the installed bundle is in use; otherwise asks to close the
; program and retry, and stops the installer (exit code 2) when the user cancels. Silent
; runs cancel at once.
Function ${un}WaitUntilFree
  retry:
    StrCpy $Busy ""
    ${If} ${FileExists} "$Target\*.*"
      ${${un}Locate} "$Target" "/L=F" "${un}CheckFileFree"
    ${EndIf}
    ${If} $Busy != ""
      DetailPrint "$(InUseStopped) $Busy"
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(InUse)" /SD IDCANCEL IDRETRY retry
      SetErrorLevel 2
      Abort "$(InUseStopped)"
    ${EndIf}
FunctionEnd
!macroend
!insertmacro InUseCallback ""
!insertmacro InUseCallback "un."

Section "Cadora"
  SetRegView 64
  Call WaitUntilFree

  ; Leftovers of an interrupted run are ours and go first.
  RMDir /r "$Target.new"
  RMDir /r "$Target.old"

  ; The new bundle, whole, beside the old one.
  ClearErrors
  SetOutPath "$Target.new"
  File /r "${BUNDLE}/*"
  InitPluginsDir
  SetOutPath "$PLUGINSDIR" ; no working directory inside the folders renamed below
  ${If} ${Errors}
    RMDir /r "$Target.new"
    MessageBox MB_OK|MB_ICONSTOP "$(WriteFailed)" /SD IDOK
    SetErrorLevel 2
    Abort "$(WriteFailed)"
  ${EndIf}

  ; Swap: the old bundle aside, the new one in, the old one away.
  ${If} ${FileExists} "$Target\*.*"
    ClearErrors
    Rename "$Target" "$Target.old"
    ${If} ${Errors}
      RMDir /r "$Target.new"
      StrCpy $Busy "$Target"
      MessageBox MB_OK|MB_ICONEXCLAMATION "$(InUse)" /SD IDOK
      SetErrorLevel 2
      Abort "$(InUseStopped)"
    ${EndIf}
  ${EndIf}
  ClearErrors
  Rename "$Target.new" "$Target"
  ${If} ${Errors}
    Rename "$Target.old" "$Target"
    RMDir /r "$Target.new"
    MessageBox MB_OK|MB_ICONSTOP "$(WriteFailed)" /SD IDOK
    SetErrorLevel 2
    Abort "$(WriteFailed)"
  ${EndIf}
  RMDir /r /REBOOTOK "$Target.old"

  ; The uninstaller, the licences of the libraries in the module, and the entry in
  ; "Apps & features" (written afresh: nothing of an older entry stays).
  SetOutPath "$INSTDIR"
  File "${EXTRAS}/THIRD-PARTY-LICENSES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Cadora"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://solvane.com"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetRegView 64
  Call un.WaitUntilFree
  ; Exactly the files and folders this version installed; a folder that holds something
  ; else stays with it.
  !include "${REMOVE_BUNDLE}"
  RMDir /r "$Target.new"
  RMDir /r "$Target.old"
  RMDir "$COMMONFILES64\VST3" ; only when nothing else is in it
  Delete "$INSTDIR\THIRD-PARTY-LICENSES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; This uninstaller runs as a copy in a folder of its own in the temp folder, which NSIS
  ; has Windows delete at the next restart: the copy first, then that folder.
  ${If} $EXEDIR != $INSTDIR
    System::Call 'kernel32::MoveFileExW(w "$EXEDIR", p 0, i 4)' ; MOVEFILE_DELAY_UNTIL_REBOOT
  ${EndIf}
SectionEnd
