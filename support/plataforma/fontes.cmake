# The platform layer's sources, shared by the program's build and the MinGW build of its tests.
set(TMK_PLATAFORMA_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TMK_PLATAFORMA_COMUM
  erros.h registro_versao.h sistema.h processos.h windows_apenas.h arquivos.h agendamento.h
  cabecalho_pe.h agendamento.cpp arquivos.cpp cabecalho_pe.cpp)
set(TMK_PLATAFORMA_WINDOWS
  texto_windows.h texto_windows.cpp registro_windows.h registro_windows.cpp
  registro_versao_windows.cpp sistema_windows.cpp processos_windows.cpp
  windows_apenas_windows.cpp arquivos_windows.cpp)
set(TMK_PLATAFORMA_POSIX
  registro_versao_posix.cpp sistema_posix.cpp processos_posix.cpp windows_apenas_posix.cpp
  arquivos_posix.cpp)
# The Windows libraries the Windows forms call.
set(TMK_PLATAFORMA_LIBS_WINDOWS
  version iphlpapi wininet ws2_32 ole32 oleaut32 wbemuuid advapi32 user32)
set(TMK_PLATAFORMA_DEFINICOES_WINDOWS UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00)

function(tmk_fontes_plataforma saida lista)
  list(TRANSFORM ${lista} PREPEND ${TMK_PLATAFORMA_DIR}/ OUTPUT_VARIABLE fontes)
  set(${saida} ${fontes} PARENT_SCOPE)
endfunction()
