; Installer of the Windows program, made by `scripts/windows instalador` (makensis -INPUTCHARSET UTF8).
; Defines it passes:
;   VERSAO      four numbers, 1.0.0.1
;   ICONE       the .ico of the installer and the uninstaller
;   EXECUTAVEL  the program's file name, for the shortcut
;   ARQUIVOS    a .nsh with the macros TMK_INSTALAR_ARQUIVOS, TMK_PARA_CADA_ARQUIVO and
;               TMK_REMOVER_ARQUIVOS, listing the program folder's files (the program, its DLLs
;               and plugin folders, FTPTamaskel.deploy)
;   SAIDA       the installer to write
;   TAMANHO_KB  the installed size shown by Add/Remove Programs
; The folder is the one /D= names; without it, the folder of one of the maker's systems found on
; this machine (the program tells the client by the system's ini file beside it), else Program
; Files. Silent with /S, which asks nothing. The uninstaller removes the files this installer put
; there and nothing else: the system's own files, the user's settings and tokens an older version
; kept beside itself, and any other file left there, stay. A folder that already holds a file of
; the same name as one of the program's, where this program was never installed, is refused: the
; system's file would be replaced, and removed with the program.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUTO "Utilitário FTP Tamaskel"
!define EMPRESA "Tamaskel"
!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\FTPTamaskel"
!define ATALHO "$SMPROGRAMS\${PRODUTO}.lnk"
!define DESINSTALADOR "desinstalar.exe"

!define PASTA_PADRAO "$PROGRAMFILES64\Tamaskel\FTPTamaskel"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "${ARQUIVOS}"
!include "${__FILEDIR__}/sistemas.nsh"

Name "${PRODUTO}"
OutFile "${SAIDA}"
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

!define MUI_PAGE_CUSTOMFUNCTION_LEAVE ConfirmarPasta
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Var PastaSistema

; Takes a folder from the stack and leaves 1 there when it holds one of the systems' ini files,
; else 0.
Function TemIniSistema
  Exch $R0
  Push $R1
  StrCpy $R1 0
  !macro TMK_SE_TEM_INI ARQUIVO
    ${If} ${FileExists} "$R0\${ARQUIVO}"
      StrCpy $R1 1
    ${EndIf}
  !macroend
  !insertmacro TMK_ARQUIVOS_INI_SISTEMAS TMK_SE_TEM_INI
  StrCpy $R0 $R1
  Pop $R1
  Exch $R0
FunctionEnd

; Takes a folder from the stack: $PastaSistema becomes it when it holds a system's ini file.
Function VerificarPasta
  Exch $R0
  Push $R1
  Push $R0
  Call TemIniSistema
  Pop $R1
  ${If} $R1 == 1
    StrCpy $PastaSistema $R0
  ${EndIf}
  Pop $R1
  Pop $R0
FunctionEnd

; Takes a function's address and, below it, a folder from the stack: calls the function with each
; sub-folder of that folder, until $PastaSistema is set.
Function ParaCadaSubpasta
  Exch $R1
  Exch
  Exch $R0
  Push $R2
  Push $R3
  FindFirst $R2 $R3 "$R0\*"
  ${Do}
    ${If} $R3 == ""
    ${OrIf} $PastaSistema != ""
      ${ExitDo}
    ${EndIf}
    ${If} $R3 != "."
    ${AndIf} $R3 != ".."
    ${AndIf} ${FileExists} "$R0\$R3\*.*"
      Push "$R0\$R3"
      Call $R1
    ${EndIf}
    FindNext $R2 $R3
  ${Loop}
  FindClose $R2
  Pop $R3
  Pop $R2
  Pop $R0
  Pop $R1
FunctionEnd

; Takes a folder from the stack and verifies each of its sub-folders.
Function VerificarSubpastas
  Exch $R0
  Push $R1
  GetFunctionAddress $R1 VerificarPasta
  Push $R0
  Push $R1
  Call ParaCadaSubpasta
  Pop $R1
  Pop $R0
FunctionEnd

; Takes a folder from the stack and looks in it and in its sub-folders two levels down, the
; shallower first.
Function ProcurarAbaixo
  Exch $R0
  Push $R1
  Push $R0
  Call VerificarPasta
  ${If} $PastaSistema == ""
    GetFunctionAddress $R1 VerificarPasta
    Push $R0
    Push $R1
    Call ParaCadaSubpasta
  ${EndIf}
  ${If} $PastaSistema == ""
    GetFunctionAddress $R1 VerificarSubpastas
    Push $R0
    Push $R1
    Call ParaCadaSubpasta
  ${EndIf}
  Pop $R1
  Pop $R0
FunctionEnd

; $PastaSistema: the first folder holding a system's ini file, looking in each fixed drive's root
; (by letter), then in Program Files and in Program Files (x86), each down to two levels; empty
; when there is none.
Function ProcurarSistema
  Push $R0
  Push $R1
  Push $R2
  StrCpy $PastaSistema ""
  StrCpy $R0 0
  ${Do}
    ${If} $R0 >= 26
    ${OrIf} $PastaSistema != ""
      ${ExitDo}
    ${EndIf}
    StrCpy $R1 "ABCDEFGHIJKLMNOPQRSTUVWXYZ" 1 $R0
    System::Call 'kernel32::GetDriveTypeW(w "$R1:\") i .R2'
    ; DRIVE_FIXED
    ${If} $R2 == 3
      Push "$R1:"
      Call ProcurarAbaixo
    ${EndIf}
    IntOp $R0 $R0 + 1
  ${Loop}
  ${If} $PastaSistema == ""
    Push "$PROGRAMFILES64"
    Call ProcurarAbaixo
  ${EndIf}
  ${If} $PastaSistema == ""
    Push "$PROGRAMFILES32"
    Call ProcurarAbaixo
  ${EndIf}
  ; A drive's root is its letter and a separator.
  StrLen $R0 $PastaSistema
  ${If} $R0 == 2
    StrCpy $PastaSistema "$PastaSistema\"
  ${EndIf}
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; Shortcuts and the uninstall entry are for every user of the machine.
Function .onInit
  SetShellVarContext all
  ${If} $INSTDIR == ""
    Call ProcurarSistema
    StrCpy $INSTDIR $PastaSistema
  ${EndIf}
  ${If} $INSTDIR == ""
    StrCpy $INSTDIR "${PASTA_PADRAO}"
  ${EndIf}
  ; Silent, nobody can choose another folder: a refused one ends the install with code 2, and
  ; nothing changes.
  ${If} ${Silent}
    Call ArquivoAlheio
    ${If} $R1 != ""
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

; $R1: the first file of the program's that $INSTDIR already holds, unless this program is
; installed there (an update); empty when there is none.
Function ArquivoAlheio
  StrCpy $R1 ""
  ReadRegStr $R0 HKLM "${CHAVE_DESINSTALAR}" "InstallLocation"
  ${If} $R0 == $INSTDIR
    Return
  ${EndIf}
  !macro TMK_SE_EXISTE ARQUIVO
    ${If} $R1 == ""
    ${AndIf} ${FileExists} "$INSTDIR\${ARQUIVO}"
      StrCpy $R1 "${ARQUIVO}"
    ${EndIf}
  !macroend
  !insertmacro TMK_PARA_CADA_ARQUIVO TMK_SE_EXISTE
  !insertmacro TMK_SE_EXISTE "${DESINSTALADOR}"
FunctionEnd

!define TEXTO_ALHEIO "já tem o arquivo $R1, que não é deste utilitário: instalar ali o substituiria, e a desinstalação o apagaria. Escolha outra pasta."

; A folder without any system's ini file leaves the program unable to tell who the client is.
Function ConfirmarPasta
  Push $R0
  Push $R1
  Call ArquivoAlheio
  ${If} $R1 != ""
    MessageBox MB_OK|MB_ICONSTOP "A pasta $INSTDIR ${TEXTO_ALHEIO}"
    Pop $R1
    Pop $R0
    Abort
  ${EndIf}
  Pop $R1
  Push $INSTDIR
  Call TemIniSistema
  Pop $R0
  StrCmp $R0 1 seguir
  MessageBox MB_YESNO|MB_ICONEXCLAMATION "A pasta escolhida não tem o arquivo de configuração de nenhum sistema Tamaskel: o utilitário não saberá quem é o cliente. Instalar mesmo assim?" /SD IDYES IDYES seguir
  Pop $R0
  Abort
  seguir:
  Pop $R0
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
  ; Without /r: a folder that still holds a file of the user's or of the system's stays.
  RMDir "$INSTDIR"
  ${If} $INSTDIR == "${PASTA_PADRAO}"
    RMDir "$PROGRAMFILES64\Tamaskel"
  ${EndIf}
  Delete "${ATALHO}"
  DeleteRegKey HKLM "${CHAVE_DESINSTALAR}"
SectionEnd
