; The station's setup program: installs the program folder (build-windows/TestPN420/)
; into Program Files, with Start-menu and desktop shortcuts and an uninstaller that
; Windows lists under "Programs and Features". `scripts/windows package` builds it with
; Debian's makensis:
;
;   makensis -DVERSION=<the build's version> -DSOURCE=<program folder>
;            -DFILES=<file list> -DOUTFILE=<setup.exe> packaging/windows/testpn420.nsi
;
; FILES is an include written by the script from the program folder: the macro
; InstallFiles (File lines) and the macro UninstallFiles (Delete and RMDir lines of the
; same files), so the uninstaller removes exactly what was installed.
;
; Silent use: `setup.exe /S [/D=C:\path]` installs without a page (the desktop shortcut
; included); `uninstall.exe /S` removes without a page. The station's settings
; (HKCU\Software\Kelvorn\TestPN420) and data folder (%LOCALAPPDATA%\Kelvorn\TestPN420:
; EEPROM copies, day logs, the journal) belong to the station, not to the program: the
; uninstaller leaves them.

!macro RequireDefine name
  !ifndef ${name}
    !error "${name} is not defined: makensis -DVERSION=... -DSOURCE=... -DFILES=... -DOUTFILE=... testpn420.nsi"
  !endif
!macroend
!insertmacro RequireDefine VERSION
!insertmacro RequireDefine SOURCE
!insertmacro RequireDefine FILES
!insertmacro RequireDefine OUTFILE

Unicode true
; A 64-bit setup for a 64-bit program: its own view of the registry and of Program
; Files is the 64-bit one.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinVer.nsh

!define PRODUCT "TestPN420"
!define COMPANY "Kelvorn"
!define TITLE "Программа тестирования УОО PN410R"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TestPN420"
!define SHORTCUT "${TITLE}.lnk"
!define UNINSTALL_SHORTCUT "Удаление TestPN420.lnk"
!define KEPT "Настройки станции (реестр: HKCU\Software\Kelvorn\TestPN420) и её данные (папка %LOCALAPPDATA%\Kelvorn\TestPN420: копии EEPROM, протоколы за день, журнал проверок)"
!define KEPT_TEXT "${KEPT} сохранены."

; The numbers of the program's own version resource.
!getdllversion "${SOURCE}/testpn420.exe" EXE_VERSION_

Name "${PRODUCT}"
BrandingText "${COMPANY} · ${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; A later version goes where the first one went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

; makensis works in this folder: the icon is the one beside the script.
!define MUI_ICON "testpn420.ico"
!define MUI_UNICON "testpn420.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!define MUI_WELCOMEPAGE_TEXT "Программа установит ${PRODUCT} ${VERSION} — программу тестирования УОО PN410R.$\r$\n$\r$\nДрайвер порта ввода-вывода и драйвер приёмника устанавливаются отдельно.$\r$\n$\r$\nНажмите «Далее», чтобы продолжить."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} установлена.$\r$\n$\r$\nПрограмма есть в меню «Пуск» (папка ${PRODUCT}). Перед первой проверкой задайте порты и номер приёмника в настройках и выполните «Проверка устройств»."
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} будет удалена из этой папки. ${KEPT} останутся."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} удалена"
!define MUI_FINISHPAGE_TEXT "Программа удалена с компьютера.$\r$\n$\r$\n${KEPT_TEXT} Установленная снова программа продолжит работу с ними."
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${EXE_VERSION_1}.${EXE_VERSION_2}.${EXE_VERSION_3}.${EXE_VERSION_4}"
VIFileVersion "${EXE_VERSION_1}.${EXE_VERSION_2}.${EXE_VERSION_3}.${EXE_VERSION_4}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка программы тестирования УОО PN410R"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "© ${COMPANY}"

!include "${FILES}"

Function .onInit
  SetRegView 64
  ; Qt 6 runs on Windows 10 and later only.
  ${IfNot} ${AtLeastWin10}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} работает в Windows 10 и новее." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Section "Программа" SecProgram
  SectionIn RO
  SetShellVarContext all
  SetRegView 64
  ; An earlier installation in this folder goes first, by its own uninstaller, so that
  ; no file of the old version stays behind (the station's data stay, as always, and with
  ; /UPDATE the port driver's library beside the program too).
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    DetailPrint "Удаление предыдущей установки"
    ExecWait '"$INSTDIR\uninstall.exe" /S /UPDATE _?=$INSTDIR'
    Delete "$INSTDIR\uninstall.exe"
  ${EndIf}
  !insertmacro InstallFiles
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${SHORTCUT}" "$INSTDIR\testpn420.exe" "" "$INSTDIR\testpn420.exe" 0 \
    SW_SHOWNORMAL "" "${TITLE}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${UNINSTALL_SHORTCUT}" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} — ${TITLE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\testpn420.exe",0'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Ярлык на рабочем столе" SecDesktop
  SetShellVarContext all
  CreateShortcut "$DESKTOP\${SHORTCUT}" "$INSTDIR\testpn420.exe" "" "$INSTDIR\testpn420.exe" 0 \
    SW_SHOWNORMAL "" "${TITLE}"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Программа, библиотеки Qt и ярлык в меню «Пуск»."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Ярлык программы на рабочем столе всех пользователей."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  SetRegView 64
  !insertmacro UninstallFiles
  ; The port driver's library, when the owner put it beside the program (docs/windows.md),
  ; belongs to the program folder too; an update keeps it for the new version.
  ${un.GetParameters} $0
  ClearErrors
  ${un.GetOptions} $0 "/UPDATE" $1
  ${If} ${Errors}
    Delete "$INSTDIR\DLPortIO.dll"
    Delete "$INSTDIR\inpoutx64.dll"
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} ${FileExists} "$INSTDIR\*.*"
    DetailPrint "Папка $INSTDIR оставлена: в ней есть файлы, которые программа не устанавливала."
  ${EndIf}

  Delete "$SMPROGRAMS\${PRODUCT}\${SHORTCUT}"
  Delete "$SMPROGRAMS\${PRODUCT}\${UNINSTALL_SHORTCUT}"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$DESKTOP\${SHORTCUT}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; HKCU\Software\Kelvorn\TestPN420 and %LOCALAPPDATA%\Kelvorn\TestPN420 stay.
  DetailPrint "${KEPT_TEXT}"
SectionEnd
