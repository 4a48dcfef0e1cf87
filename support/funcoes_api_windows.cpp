// TZEVFuncoesAPI: what only Windows has.
#include "support/chamada_plataforma.h"
#include "support/funcoes_api.h"

// Like every operation in this file, it converts its QStrings with Utf8, runs one plataforma call
// inside NaPlataforma and returns that result unchanged.
bool TZEVFuncoesAPI::SetGlobalEnvironment(const QString& varname, const QString& varvalue) {
  return NaPlataforma(
      [&] { return plataforma::definirVariavelGlobal(Utf8(varname), Utf8(varvalue)); });
}

bool TZEVFuncoesAPI::disqueteNoDrive(QChar drive) {
  // toLatin1 turns the drive letter into one byte; a character outside Latin-1 becomes 0.
  return NaPlataforma([&] { return plataforma::midiaNoDrive(drive.toLatin1()); });
}

bool TZEVFuncoesAPI::exeAberto(const QString& sclasse, const QString& snome) {
  return NaPlataforma([&] { return plataforma::janelaAberta(Utf8(sclasse), Utf8(snome)); });
}

bool TZEVFuncoesAPI::serviceStart(const QString& machine, const QString& service) {
  return NaPlataforma([&] { return plataforma::iniciarServico(Utf8(machine), Utf8(service)); });
}

bool TZEVFuncoesAPI::serviceStop(const QString& machine, const QString& service) {
  return NaPlataforma([&] { return plataforma::pararServico(Utf8(machine), Utf8(service)); });
}

plataforma::TAlcaServico TZEVFuncoesAPI::GetServiceHandle(const QString& ComputerName,
                                                          const QString& ServiceName) {
  return NaPlataforma(
      [&] { return plataforma::abrirServico(Utf8(ComputerName), Utf8(ServiceName)); });
}

bool TZEVFuncoesAPI::winExit(int flags) {
  // The flags are cast to unsigned, so a negative int keeps its bit pattern.
  return NaPlataforma([&] { return plataforma::sairDoWindows(static_cast<std::uint32_t>(flags)); });
}

bool TZEVFuncoesAPI::GetServiceList(const QString& machine, quint32 dwServiceType,
                                    quint32 dwServiceState, QStringList& slServicesList) {
  const auto nomes = NaPlataforma(
      [&] { return plataforma::listarServicos(Utf8(machine), dwServiceType, dwServiceState); });
  // An empty optional means the listing failed and slServicesList is left untouched. On success,
  // the names are appended after whatever the list already held.
  if (!nomes) return false;
  for (const std::string& nome : *nomes) slServicesList << QString::fromStdString(nome);
  return true;
}

bool TZEVFuncoesAPI::findService(const QString& ServiceName) {
  return NaPlataforma([&] { return plataforma::existeServico(Utf8(ServiceName)); });
}

void TZEVFuncoesAPI::setServiceDescription(const QString& ServiceName, const QString& Description) {
  NaPlataforma([&] { plataforma::gravarDescricaoServico(Utf8(ServiceName), Utf8(Description)); });
}

QString TZEVFuncoesAPI::getServiceDescription(const QString& ServiceName) {
  // The platform returns the description as UTF-8, and fromStdString decodes it.
  return QString::fromStdString(
      NaPlataforma([&] { return plataforma::lerDescricaoServico(Utf8(ServiceName)); }));
}
