// TZEVFuncoesAPI: processes.
#include "support/chamada_plataforma.h"
#include "support/funcoes_api.h"
#include "support/plataforma/processos.h"

namespace {

// Every lookup by program name goes through here, with the name converted to UTF-8 for the
// platform layer.
std::vector<std::uint32_t> processosDe(const QString& programa) {
  return NaPlataforma([&] { return plataforma::processosDoPrograma(Utf8(programa)); });
}

}  // namespace

bool TZEVFuncoesAPI::abreExe(const QString& exe, const QString& params, bool mostrar,
                             bool esperar) {
  return NaPlataforma(
      [&] { return plataforma::iniciarProcesso(Utf8(exe), Utf8(params), mostrar, esperar); });
}

quint32 TZEVFuncoesAPI::findProcess(const QString& processname) {
  const auto processos = processosDe(processname);
  // The result is whichever process the platform layer lists first; 0 stands for none.
  return processos.empty() ? 0 : processos.front();
}

quint32 TZEVFuncoesAPI::findProcessCount(const QString& processname) {
  return static_cast<quint32>(processosDe(processname).size());
}

QString TZEVFuncoesAPI::findProcessCommandLine(quint32 processId) {
  return QString::fromStdString(
      NaPlataforma([&] { return plataforma::linhaDeComando(processId); }));
}

bool TZEVFuncoesAPI::terminaProcesso(const QString& sfile) {
  bool terminou = false;
  // Every process is asked to end, even after one fails. The call sits before ||, so
  // short-circuiting never skips it.
  for (const std::uint32_t processo : processosDe(sfile))
    terminou = plataforma::terminarProcesso(processo) || terminou;
  return terminou;
}

QList<quint32> TZEVFuncoesAPI::GetThreadsList(quint32 PID) {
  const auto threads = NaPlataforma([&] { return plataforma::threadsDoProcesso(PID); });
  // Copies the platform's list element by element into a QList<quint32>.
  return {threads.begin(), threads.end()};
}
