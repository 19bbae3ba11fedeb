; The Windows installer of the game, made by tools/package-windows.sh with Debian's NSIS:
;   makensis -DVERSION=<x.y> -DVERSION4=<x.y.z.w> -DSTAGE=<folder with schetovik.exe, LICENSE.txt,
;            README.txt> -DICON=<icon.ico> -DOUTFILE=<setup.exe> schetovik.nsi
; In Russian, as the game is.
;
; For the current user by default, with no administrator rights and no prompt for them, under
; %LOCALAPPDATA%\Programs\schetovik: a folder the player may write, so the settings and the
; journal live beside the exe as in the zip's folder. /AllUsers, from an elevated prompt (how
; schools deploy), installs under Program Files instead and leaves all-users.txt beside the exe:
; the game that finds it keeps each player's files in their own %APPDATA%\schetovik, even when
; an administrator, who may write Program Files, starts it. /Desktop adds a desktop shortcut (a
; check box on the components page does too); /S installs and uninstalls without a window;
; /D=<folder> installs elsewhere.
;
; The installer writes, for the chosen scope (HKCU or HKLM, the user's or the common Start menu):
;   <folder>\schetovik.exe, LICENSE.txt, README.txt, uninstall.exe (and all-users.txt)
;   <Start menu>\Programs\Счетовик.lnk (and <Desktop>\Счетовик.lnk when asked)
;   Software\Microsoft\Windows\CurrentVersion\Uninstall\schetovik (the "Apps and features" entry)
; and the uninstaller removes exactly those. It writes only into a folder of its own: one that
; does not exist yet, is empty, or holds an earlier install of the game (the entry names it). A
; chosen folder that holds anything else gets a folder "schetovik" of the game's inside it, as the
; Browse button makes it, so a file of the player's is never written over nor, later, removed.
; The player's Программа.ini and История.txt are never the installer's: an upgrade leaves them
; be, and so does the uninstaller (the folder stays when they are in it), which says where they
; are when it runs with pages.
;
; Every failure ends with an exit code other than 0, for the deployment tools that read it:
;   1    the player cancelled;
;   2    a file, the shortcut or the entry could not be written or removed;
;   32   the game is running (ERROR_SHARING_VIOLATION): its exe can be neither replaced nor removed;
;   80   the chosen folder and the folder "schetovik" in it both hold files of another program
;        (ERROR_FILE_EXISTS);
;   740  an install or uninstall for all users without administrator rights
;        (ERROR_ELEVATION_REQUIRED);
;   1223 the UAC prompt of the all-users uninstaller was refused (ERROR_CANCELLED).
; The entry's commands run the uninstaller in place (NSIS's "_?=<folder>", always last), so that
; they end when it has ended and with its exit code; otherwise NSIS's uninstaller starts a copy of
; itself from the temporary folder and ends at once with 0.

Unicode true
Target amd64-unicode
ManifestDPIAware true
; Never a UAC prompt for the installer: /AllUsers needs an elevated prompt to begin with.
RequestExecutionLevel user
SetCompressor /SOLID lzma
; A file that cannot be written is a failure, never a file skipped: without this, NSIS offers
; "Ignore", and a silent install takes that answer and ends with 0.
AllowSkipFiles off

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
; Beside the exe of an install for all users; the game reads it (core/storage/program_paths.cpp).
!define ALL_USERS_MARKER "all-users.txt"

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
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$KeptText"
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "Russian"

; Fail CODE MESSAGE: ends the install or uninstall with the exit code, after the message when it
; runs with pages. Nothing after it runs.
!macro Fail CODE MESSAGE
  DetailPrint "${MESSAGE}"
  IfSilent +2
  MessageBox MB_OK|MB_ICONSTOP "${MESSAGE}"
  SetErrorLevel ${CODE}
  Quit
!macroend

; FailOnErrors MESSAGE: the same with exit code 2 when the error flag is up; NSIS raises it when
; File, SetOutPath, WriteUninstaller, CreateShortcut, a registry write or a Delete fails.
!macro FailOnErrors MESSAGE
  ${If} ${Errors}
    !insertmacro Fail 2 "${MESSAGE}"
  ${EndIf}
!macroend

; ForAllUsers <message>: switches to the machine's scope, or ends with the message and exit code
; 740 (ERROR_ELEVATION_REQUIRED) when this process lacks the rights for it. UserInfo answers from
; the process's token, so an administrator's unelevated process counts as a "User".
!macro ForAllUsers MESSAGE
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    !insertmacro Fail 740 "${MESSAGE}"
  ${EndIf}
  SetShellVarContext all
!macroend

; $R8 is "1" when the folder $R9 is one
; the game may be installed into (or removed from): it does not exist, it is empty, the entry of
; this scope names it, or an all-users install left its marker there.
Function IsOwnFolder
  StrCpy $R8 0
  ${DirState} "$R9" $R7
  ${If} $R7 <= 0
    StrCpy $R8 1
  ${ElseIf} ${FileExists} "$R9\${ALL_USERS_MARKER}"
    StrCpy $R8 1
  ${Else}
    ReadRegStr $R7 SHCTX "${KEY}" "InstallLocation"
    ${If} $R7 != ""
    ${AndIf} $R7 == $R9
      StrCpy $R8 1
    ${EndIf}
  ${EndIf}
FunctionEnd

; Makes $INSTDIR a folder of the game's own: as chosen when it is one, else the folder "schetovik"
; inside it. $R8 is "1" when that succeeded.
Function ChooseOwnFolder
  StrCpy $R9 $INSTDIR
  Call IsOwnFolder
  ${If} $R8 != 1
    StrCpy $R9 "$INSTDIR\schetovik"
    Call IsOwnFolder
    ${If} $R8 == 1
      StrCpy $INSTDIR $R9
    ${EndIf}
  ${EndIf}
FunctionEnd

Function DirectoryLeave
  StrCpy $R6 $INSTDIR
  Call ChooseOwnFolder
  ${If} $R8 != 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "В папке «$R6» и в папке «$R6\schetovik» лежат другие файлы. Выберите пустую папку: установщик не записывает поверх чужих файлов."
    Abort
  ${ElseIf} $R6 != $INSTDIR
    MessageBox MB_OKCANCEL|MB_ICONINFORMATION "В папке «$R6» уже есть другие файлы, поэтому игра будет установлена в папку «$INSTDIR»." IDOK subfolder_taken
    StrCpy $INSTDIR $R6
    Abort
  ${EndIf}
  subfolder_taken:
FunctionEnd

; Waits, with pages, until the game is closed: its exe cannot be opened for writing while it runs.
; Silent, ends with 32 at once.
Function WaitGameClosed
  ${If} ${FileExists} "$INSTDIR\schetovik.exe"
    ${Do}
      ClearErrors
      FileOpen $R0 "$INSTDIR\schetovik.exe" a
      ${IfNot} ${Errors}
        FileClose $R0
        ${Break}
      ${EndIf}
      ${IfNot} ${Silent}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Игра «${NAME}» запущена (или файл $INSTDIR\schetovik.exe занят другой программой). Закройте игру и нажмите «Повтор»." IDRETRY closed_retry
      ${EndIf}
      !insertmacro Fail 32 "Файл $INSTDIR\schetovik.exe занят: игра «${NAME}» запущена. Закройте её и запустите установку снова."
      closed_retry:
    ${Loop}
  ${EndIf}
FunctionEnd

Section "${NAME}" SecGame
  SectionIn RO
  ; Silent installs pass no page: the folder is checked here for them (again, harmlessly, for
  ; the others).
  StrCpy $R6 $INSTDIR
  Call ChooseOwnFolder
  ${If} $R8 != 1
    !insertmacro Fail 80 "В папке «$R6» и в папке «$R6\schetovik» лежат другие файлы: установщик не записывает поверх чужих файлов. Выберите пустую папку."
  ${EndIf}
  Call WaitGameClosed
  ClearErrors
  SetOutPath "$INSTDIR"
  ; Over an older version: the program's files are replaced, nothing else in the folder is touched.
  File "${STAGE}/schetovik.exe"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} $AllUsers == 1
    FileOpen $R0 "$INSTDIR\${ALL_USERS_MARKER}" w
    FileWriteWord $R0 0xFEFF
    FileWriteUTF16LE $R0 "Игра установлена для всех пользователей компьютера: настройки и журнал каждого игрока хранятся в его папке %APPDATA%\schetovik.$\r$\nЭтот файл записал установщик; программа удаления его удалит.$\r$\n"
    FileClose $R0
  ${EndIf}
  !insertmacro FailOnErrors "Не удалось записать файлы игры в папку $INSTDIR."
  CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\schetovik.exe" "" "$INSTDIR\schetovik.exe" 0
  !insertmacro FailOnErrors "Не удалось создать ярлык $SMPROGRAMS\${SHORTCUT}."
  ; SHCTX is HKLM for all users and HKCU otherwise, as SetShellVarContext chose.
  WriteRegStr SHCTX "${KEY}" "DisplayName" "${NAME}"
  WriteRegStr SHCTX "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${KEY}" "DisplayIcon" "$INSTDIR\schetovik.exe,0"
  WriteRegStr SHCTX "${KEY}" "Publisher" "The Schetovik developers"
  WriteRegStr SHCTX "${KEY}" "InstallLocation" "$INSTDIR"
  ; In place (_?=, last and unquoted, as NSIS reads it): the command ends when the uninstall has.
  WriteRegStr SHCTX "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
  WriteRegStr SHCTX "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD SHCTX "${KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${KEY}" "NoRepair" 1
  ; The size in KB, of the program's own files only (not the player's files beside them).
  ${GetSize} "$INSTDIR" "/M=schetovik.exe /S=0K /G=0" $0 $1 $2
  ${GetSize} "$INSTDIR" "/M=uninstall.exe /S=0K /G=0" $1 $2 $3
  IntOp $0 $0 + $1
  IntOp $0 $0 + 8
  ClearErrors
  WriteRegDWORD SHCTX "${KEY}" "EstimatedSize" $0
  !insertmacro FailOnErrors "Не удалось записать сведения об игре в реестр (${KEY})."
SectionEnd

Section /o "Ярлык на рабочем столе" SecDesktop
  ClearErrors
  CreateShortcut "$DESKTOP\${SHORTCUT}" "$INSTDIR\schetovik.exe" "" "$INSTDIR\schetovik.exe" 0
  !insertmacro FailOnErrors "Не удалось создать ярлык $DESKTOP\${SHORTCUT}."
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
  ; Installed for all users when the installer left its marker here, or (an install of an
  ; earlier version) when the machine's entry names this folder.
  StrCpy $AllUsers 0
  ReadRegStr $R0 HKLM "${KEY}" "InstallLocation"
  ${If} ${FileExists} "$INSTDIR\${ALL_USERS_MARKER}"
  ${OrIf} $R0 == $INSTDIR
    StrCpy $AllUsers 1
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
    ${AndIfNot} ${Silent}
      ; Started from "Apps and features" by an administrator whose process is not elevated: the
      ; same uninstaller again, in place, through a UAC prompt, and this one ends with it.
      ClearErrors
      ExecShellWait "runas" "$INSTDIR\uninstall.exe" "_?=$INSTDIR"
      ${If} ${Errors}
        SetErrorLevel 1223
      ${EndIf}
      Quit
    ${EndIf}
    !insertmacro ForAllUsers "Игра установлена для всех пользователей: удалить её можно только с правами администратора."
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section Uninstall
  ; The entry and the shortcuts are this install's only when the entry names this folder (or
  ; there is no entry): another install's, elsewhere, stay.
  ReadRegStr $R0 SHCTX "${KEY}" "InstallLocation"
  StrCpy $R1 0
  ${If} $R0 == ""
  ${OrIf} $R0 == $INSTDIR
    StrCpy $R1 1
  ${EndIf}
  ; The exe first: while the game runs it cannot go, and then nothing else goes either.
  ${Do}
    ClearErrors
    Delete "$INSTDIR\schetovik.exe"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    ${IfNot} ${Silent}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Не удаётся удалить $INSTDIR\schetovik.exe: игра «${NAME}» запущена. Закройте игру и нажмите «Повтор»." IDRETRY exe_retry
    ${EndIf}
    !insertmacro Fail 32 "Файл $INSTDIR\schetovik.exe занят: игра «${NAME}» запущена. Закройте её и удалите игру снова."
    exe_retry:
  ${Loop}
  ClearErrors
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\${ALL_USERS_MARKER}"
  ${If} $R1 == 1
    Delete "$SMPROGRAMS\${SHORTCUT}"
    Delete "$DESKTOP\${SHORTCUT}"
    DeleteRegKey SHCTX "${KEY}"
  ${EndIf}
  !insertmacro FailOnErrors "Не удалось удалить все файлы игры из папки $INSTDIR или её ярлык."
  ; The uninstaller itself: running in place (_?=), it cannot be deleted, but it can be moved
  ; away on the same drive, into the temporary folder, to go at the next restart; elsewhere it
  ; goes at the next restart from where it is.
  Delete "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    ClearErrors
    GetTempFileName $R2
    Delete "$R2"
    Rename "$INSTDIR\uninstall.exe" "$R2"
    ${If} ${Errors}
      Delete /REBOOTOK "$INSTDIR\uninstall.exe"
    ${Else}
      Delete /REBOOTOK "$R2"
    ${EndIf}
    ClearErrors
  ${EndIf}
  ; Only when empty: the player's files beside the exe keep it.
  RMDir "$INSTDIR"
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
