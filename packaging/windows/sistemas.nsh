; The maker's systems' ini files, relative to a system's folder, in the order the program looks
; for them beside itself (ArquivosIniSistema); a test of the Linux suite keeps the two lists equal.
; Expands the macro named once for each file.
!macro TMK_ARQUIVOS_INI_SISTEMAS MACRO
  !insertmacro ${MACRO} "qmrt.ini"
  !insertmacro ${MACRO} "zevcon.ini"
  !insertmacro ${MACRO} "kol.ini"
  !insertmacro ${MACRO} "TAMASKEL_VUD_SERVER.ini"
  !insertmacro ${MACRO} "TAMASKEL_PEX_SERVER.ini"
  !insertmacro ${MACRO} "VUD.ini"
  !insertmacro ${MACRO} "lorb.ini"
  !insertmacro ${MACRO} "NEKOS.ini"
  !insertmacro ${MACRO} "TAMASKEL_WIB_SERVER.ini"
  !insertmacro ${MACRO} "TAMASKEL_DURD_SERVER.ini"
  !insertmacro ${MACRO} "qen.ini"
  !insertmacro ${MACRO} "tmkruv.ini"
  !insertmacro ${MACRO} "files\config.ini"
!macroend
