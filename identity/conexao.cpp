#include "identity/conexao.h"

#include <algorithm>

namespace {

// Only A-Z change: host names are ASCII, and the rest of the text must stay as it was.
QString minusculasAscii(QString texto) {
  for (QChar& c : texto)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  return texto;
}

// A dot counts only in the last name: "/srv/v1.2/dados" is a folder.
bool temExtensao(const QString& caminho) {
  const qsizetype inicioNome =
      std::max({caminho.lastIndexOf(u'\\'), caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u':')});
  return caminho.indexOf(u'.', inicioNome + 1) >= 0;
}

}  // namespace

QString TTamaskelConexao::GetSiglaSistema() {
  FSiglaSistema = SiglasSistema(FSistema);
  return FSiglaSistema;
}

QString TTamaskelConexao::GetServidor() {
  if (FServidor.isEmpty()) FServidor = QStringLiteral("localhost");
  FServidor = minusculasAscii(FServidor);
  return FServidor;
}

QString TTamaskelConexao::GetServidorPorta() {
  const QString porta = GetPorta();
  return porta.isEmpty() ? GetServidor() : GetServidor() + u'/' + porta;
}

QString TTamaskelConexao::GetBarra() {
  if (FBarra.isEmpty())
    FBarra = FCaminhoFDB.contains(u'/') ? QStringLiteral("/") : QStringLiteral("\\");
  return FBarra;
}

void TTamaskelConexao::SetCaminhoFDB(const QString& valor) {
  FCaminhoFDB = valor;
  FBarra = valor.contains(u'/') ? QStringLiteral("/") : QStringLiteral("\\");
  if (!valor.isEmpty() && !valor.endsWith(FBarra) && !temExtensao(FCaminhoFDB))
    FCaminhoFDB += FBarra;
}
