// A stand-in for the Firebird client, fbclient.dll, exporting every function Qt's Firebird driver
// imports: the driver loads with it, and each attach fails with the stand-in's own message, which
// names the file it was loaded from, as with a client that cannot reach the database. Nothing
// else is ever called.
#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace {

using Status = std::intptr_t;
constexpr Status IscArgGds = 1;
constexpr Status IscIoError = 335544344;
const char Mensagem[] = "substituto do fbclient: banco não aberto";

}  // namespace

#define EXPORTADA extern "C" __declspec(dllexport)

EXPORTADA Status isc_attach_database(Status* status, short /*tamanhoNome*/, const char* /*nome*/,
                                     void* /*banco*/, short /*tamanhoParametros*/,
                                     const char* /*parametros*/) {
  status[0] = IscArgGds;
  status[1] = IscIoError;
  status[2] = 0;
  return IscIoError;
}

EXPORTADA int isc_sqlcode(const Status* /*status*/) {
  return -902;
}

// One message for the one error; the vector then points at its end.
EXPORTADA int fb_interpret(char* texto, unsigned tamanho, const Status** vetor) {
  if ((*vetor)[0] == 0) return 0;
  *vetor += 2;
  HMODULE modulo = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<const char*>(&fb_interpret), &modulo);
  char arquivo[MAX_PATH] = "";
  GetModuleFileNameA(modulo, arquivo, MAX_PATH);
  return std::snprintf(texto, tamanho, "%s (%s)", Mensagem, arquivo);
}

#define NUNCA_CHAMADA(nome) \
  EXPORTADA void nome() {}
NUNCA_CHAMADA(isc_array_get_slice)
NUNCA_CHAMADA(isc_array_lookup_bounds)
NUNCA_CHAMADA(isc_array_put_slice)
NUNCA_CHAMADA(isc_cancel_events)
NUNCA_CHAMADA(isc_close_blob)
NUNCA_CHAMADA(isc_commit_transaction)
NUNCA_CHAMADA(isc_create_blob2)
NUNCA_CHAMADA(isc_detach_database)
NUNCA_CHAMADA(isc_dsql_allocate_statement)
NUNCA_CHAMADA(isc_dsql_describe)
NUNCA_CHAMADA(isc_dsql_describe_bind)
NUNCA_CHAMADA(isc_dsql_execute)
NUNCA_CHAMADA(isc_dsql_execute2)
NUNCA_CHAMADA(isc_dsql_fetch)
NUNCA_CHAMADA(isc_dsql_free_statement)
NUNCA_CHAMADA(isc_dsql_prepare)
NUNCA_CHAMADA(isc_dsql_sql_info)
NUNCA_CHAMADA(isc_event_block)
NUNCA_CHAMADA(isc_event_counts)
NUNCA_CHAMADA(isc_get_segment)
NUNCA_CHAMADA(isc_open_blob2)
NUNCA_CHAMADA(isc_put_segment)
NUNCA_CHAMADA(isc_que_events)
NUNCA_CHAMADA(isc_rollback_transaction)
NUNCA_CHAMADA(isc_start_transaction)
NUNCA_CHAMADA(isc_vax_integer)
