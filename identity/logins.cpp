#include "identity/logins.h"

#include "settings/implantacao.h"

namespace {

QString valorBanco(const char* chave) {
  return TImplantacao().valor(QStringLiteral("BANCO"), QString::fromLatin1(chave));
}

}  // namespace

QString UsuarioBanco(TGrupoLogin grupo) {
  switch (grupo) {
    case TGrupoLogin::Contabil:
      return QStringLiteral("KVXQMRT8");
    case TGrupoLogin::Folha:
      return QStringLiteral("KVXZEV");
    case TGrupoLogin::Receita:
      return QStringLiteral("KVXKOL");
    case TGrupoLogin::AdministradorFirebird:
      return QStringLiteral("SYSDBA");
  }
  return {};
}

QString SenhaBanco(TGrupoLogin grupo) {
  switch (grupo) {
    case TGrupoLogin::Contabil:
      return valorBanco("SenhaContabil");
    case TGrupoLogin::Folha:
      return valorBanco("SenhaFolha");
    case TGrupoLogin::Receita:
      return valorBanco("SenhaReceita");
    case TGrupoLogin::AdministradorFirebird:
      return valorBanco("SenhaSYSDBA");
  }
  return {};
}

QString DominioWindowsFabricante() {
  return valorBanco("DominioWindows");
}
