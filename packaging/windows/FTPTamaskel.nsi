; Installer of the Windows program, made by `scripts/windows instalador` (makensis -INPUTCHARSET UTF8).
; Defines it passes:
;   VERSAO      four numbers, 1.0.0.1
;   ICONE       the .ico of the installer and the uninstaller
;   EXECUTAVEL  the program's file name, for the shortcut
;   ARQUIVOS    a .nsh with the macros TMK_INSTALAR_ARQUIVOS and TMK_REMOVER_ARQUIVOS, listing
;               the program folder's files (the program, its DLLs and plugin folders,
;               FTPTamaskel.deploy)
;   SAIDA       the installer to write
;   TAMANHO_KB  the installed size shown by Add/Remove Programs
; Silent with /S. The uninstaller removes the files this installer put there and nothing else:
; the user's settings and tokens, which the program keeps beside itself, and any other file left
; there, stay.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUTO "Utilitário FTP Tamaskel"
!define EMPRESA "Tamaskel"
!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\FTPTamaskel"
!define ATALHO "$SMPROGRAMS\${PRODUTO}.lnk"
!define DESINSTALADOR "desinstalar.exe"

!include "MUI2.nsh"
!include "${ARQUIVOS}"

Name "${PRODUTO}"
OutFile "${SAIDA}"
InstallDir "$PROGRAMFILES64\Tamaskel\FTPTamaskel"
BrandingText "${EMPRESA}"

VIProductVersion "${VERSAO}"
VIFileVersion "${VERSAO}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUTO}"
VIAddVersionKey /LANG=0 "CompanyName" "${EMPRESA}"
VIAddVersionKey /LANG=0 "FileDescription" "Instalador do ${PRODUTO}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSAO}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSAO}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${EMPRESA}"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

; Shortcuts and the uninstall entry are for every user of the machine.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Programa"
  !insertmacro TMK_INSTALAR_ARQUIVOS
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${DESINSTALADOR}"
  CreateShortCut "${ATALHO}" "$INSTDIR\${EXECUTAVEL}" "" "$INSTDIR\${EXECUTAVEL}" 0

  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayName" "${PRODUTO}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "Publisher" "${EMPRESA}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\${EXECUTAVEL}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\${DESINSTALADOR}"'
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\${DESINSTALADOR}" /S'
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "EstimatedSize" ${TAMANHO_KB}
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !insertmacro TMK_REMOVER_ARQUIVOS
  Delete "$INSTDIR\${DESINSTALADOR}"
  ; Without /r: a folder that still holds a file of the user's stays.
  RMDir "$INSTDIR"
  RMDir "$PROGRAMFILES64\Tamaskel"
  Delete "${ATALHO}"
  DeleteRegKey HKLM "${CHAVE_DESINSTALAR}"
SectionEnd
