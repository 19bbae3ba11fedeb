; The Windows installer of the game, made by tools/package-windows.sh with Debian's NSIS:
;   makensis -DVERSION=<x.y> -DVERSION4=<x.y.z.w> -DSTAGE=<folder with schetovik.exe, LICENSE.txt,
;            README.txt> -DICON=<icon.ico> -DOUTFILE=<setup.exe> schetovik.nsi
; In Russian, as the game is.
;
; For the current user by default, with no administrator rights and no prompt for them, under
; %LOCALAPPDATA%\Programs\schetovik: a folder the player may write, so the settings and the
; journal live beside the exe as in the zip's folder. /AllUsers, from an elevated prompt (how
; schools deploy), installs under Program Files instead, which players cannot write, so each
; player's files go to their own %APPDATA%\schetovik. /Desktop adds a desktop shortcut (a check box
; on the components page does too); /S installs and uninstalls without a window; /D=<folder>
; installs elsewhere.
;
; The installer writes, for the chosen scope (HKCU or HKLM, the user's or the common Start menu):
;   <folder>\schetovik.exe, LICENSE.txt, README.txt, uninstall.exe
;   <Start menu>\Programs\Счетовик.lnk (and <Desktop>\Счетовик.lnk when asked)
;   Software\Microsoft\Windows\CurrentVersion\Uninstall\schetovik (the "Apps and features" entry)
; and the uninstaller removes exactly those. The player's Программа.ini and История.txt are never
; the installer's: an upgrade leaves them be, and so does the uninstaller (the folder stays when
; they are in it), which says where they are when it runs with pages.

Unicode true
Target amd64-unicode
ManifestDPIAware true
; Never a UAC prompt: /AllUsers needs an elevated prompt to begin with.
RequestExecutionLevel user
SetCompressor /SOLID lzma

!macro Require NAME
  !ifndef ${NAME}
    !error "makensis needs -D${NAME}"
  !endif
!macroend
!insertmacro Require VERSION
!insertmacro Require VERSION4
!insertmacro Require STAGE
!insertmacro Require ICON
!insertmacro Require OUTFILE

!define NAME "Счетовик"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\schetovik"
!define SHORTCUT "${NAME}.lnk"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\schetovik"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=1049 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка игры ${NAME}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "CompanyName" "The Schetovik developers"
VIAddVersionKey /LANG=1049 "LegalCopyright" "2026 The Schetovik developers; GNU GPL 3 or later"

Var AllUsers   ; "1" when installing or uninstalling for every user of the machine
Var KeptText   ; what the uninstaller's last page says about the player's files

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$KeptText"
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "Russian"

; ForAllUsers <message>: switches to the machine's scope, or ends with the message and exit code
; 740 (ERROR_ELEVATION_REQUIRED) when this process lacks the rights for it. UserInfo answers from
; the process's token, so an administrator's unelevated process counts as a "User".
!macro ForAllUsers MESSAGE
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    IfSilent +2
    MessageBox MB_OK|MB_ICONSTOP "${MESSAGE}"
    SetErrorLevel 740
    Quit
  ${EndIf}
  SetShellVarContext all
!macroend

Section "${NAME}" SecGame
  SectionIn RO
  SetOutPath "$INSTDIR"
  ; Over an older version: the program's files are replaced, nothing else in the folder is touched.
  File "${STAGE}/schetovik.exe"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\schetovik.exe" "" "$INSTDIR\schetovik.exe" 0
  ; SHCTX is HKLM for all users and HKCU otherwise, as SetShellVarContext chose.
  WriteRegStr SHCTX "${KEY}" "DisplayName" "${NAME}"
  WriteRegStr SHCTX "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${KEY}" "DisplayIcon" "$INSTDIR\schetovik.exe,0"
  WriteRegStr SHCTX "${KEY}" "Publisher" "The Schetovik developers"
  WriteRegStr SHCTX "${KEY}" "InstallLocation" "$INSTDIR"
  ${If} $AllUsers == 1
    WriteRegStr SHCTX "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /AllUsers'
    WriteRegStr SHCTX "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /AllUsers /S'
  ${Else}
    WriteRegStr SHCTX "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ${EndIf}
  WriteRegDWORD SHCTX "${KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${KEY}" "NoRepair" 1
  ; The size in KB, of the program's own files only (not the player's files beside them).
  ${GetSize} "$INSTDIR" "/M=schetovik.exe /S=0K /G=0" $0 $1 $2
  ${GetSize} "$INSTDIR" "/M=uninstall.exe /S=0K /G=0" $1 $2 $3
  IntOp $0 $0 + $1
  IntOp $0 $0 + 8
  WriteRegDWORD SHCTX "${KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Ярлык на рабочем столе" SecDesktop
  CreateShortcut "$DESKTOP\${SHORTCUT}" "$INSTDIR\schetovik.exe" "" "$INSTDIR\schetovik.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecGame} "Игра: schetovik.exe, лицензия и описание; ярлык в меню «Пуск»."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Ярлык игры на рабочем столе."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ${GetParameters} $R0
  StrCpy $AllUsers 0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/Desktop" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}
  ; /D=<folder> has set $INSTDIR already; otherwise the folder where the game already is, or the
  ; scope's own. The default is read while the scope is still the current user's.
  StrCpy $R2 0
  ${If} $INSTDIR == "$LOCALAPPDATA\Programs\schetovik"
    StrCpy $R2 1
  ${EndIf}
  ${If} $AllUsers == 1
    !insertmacro ForAllUsers "Установка для всех пользователей требует прав администратора: запустите установщик с ключом /AllUsers из командной строки, открытой от имени администратора."
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ${If} $R2 == 1
    ReadRegStr $R3 SHCTX "${KEY}" "InstallLocation"
    ${If} $R3 != ""
      StrCpy $INSTDIR $R3
    ${ElseIf} $AllUsers == 1
      StrCpy $INSTDIR "$PROGRAMFILES64\schetovik"
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  ; Installed for all users when the machine's entry names this folder.
  StrCpy $AllUsers 0
  ReadRegStr $R0 HKLM "${KEY}" "InstallLocation"
  ${If} $R0 != ""
  ${AndIf} $R0 == $INSTDIR
    StrCpy $AllUsers 1
    !insertmacro ForAllUsers "Игра установлена для всех пользователей: удалить её можно только с правами администратора."
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section Uninstall
  Delete "$INSTDIR\schetovik.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: the player's files beside the exe keep it.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${SHORTCUT}"
  Delete "$DESKTOP\${SHORTCUT}"
  DeleteRegKey SHCTX "${KEY}"
  ; Where the player's files are: beside the exe, or this user's data folder.
  ${If} ${FileExists} "$INSTDIR\Программа.ini"
  ${OrIf} ${FileExists} "$INSTDIR\История.txt"
    StrCpy $0 "$INSTDIR"
  ${Else}
    SetShellVarContext current
    StrCpy $0 "$APPDATA\schetovik"
    ${If} $AllUsers == 1
      SetShellVarContext all
    ${EndIf}
  ${EndIf}
  ${If} ${FileExists} "$0\*.*"
    StrCpy $KeptText "Программа удалена.$\r$\n$\r$\nВаши настройки и история игр сохранены в папке: $0"
  ${Else}
    StrCpy $KeptText "Программа удалена."
  ${EndIf}
  DetailPrint "$KeptText"
SectionEnd
