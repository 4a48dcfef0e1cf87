/*
 * Maps each login group to a fixed database user name and to the key under which the BANCO section
 * holds its password. The constructor reads every password and the domain once, so later lookups
 * never touch the deployment file.
 */
#include "identity/logins.h"

#include "settings/implantacao.h"

namespace {

struct TLogin {
  const char* usuario;
  const char* chaveSenha;  // key of section BANCO in the deployment file
};

TLogin login(TGrupoLogin grupo) {
  switch (grupo) {
    case TGrupoLogin::Contabil:
      return {"KVXQMRT8", "SenhaContabil"};
    case TGrupoLogin::Folha:
      return {"KVXZEV", "SenhaFolha"};
    case TGrupoLogin::Receita:
      return {"KVXKOL", "SenhaReceita"};
    case TGrupoLogin::AdministradorFirebird:
      break;
  }
  // AdministradorFirebird and any value outside the enum both end here and get the administrator
  // account.
  return {"SYSDBA", "SenhaSYSDBA"};
}

const QString SecaoBanco = QStringLiteral("BANCO");

}  // namespace

QString UsuarioBanco(TGrupoLogin grupo) {
  return QString::fromLatin1(login(grupo).usuario);
}

TLoginsBanco::TLoginsBanco(const TImplantacao& implantacao)
    : FDominio(implantacao.valor(SecaoBanco, QStringLiteral("DominioWindows"))) {
  // The array index is the enum's ordinal, so the four-slot array has to follow the enum's order.
  for (const TGrupoLogin grupo : {TGrupoLogin::Contabil, TGrupoLogin::Folha, TGrupoLogin::Receita,
                                  TGrupoLogin::AdministradorFirebird})
    FSenhas.at(static_cast<size_t>(grupo)) =
        implantacao.valor(SecaoBanco, QString::fromLatin1(login(grupo).chaveSenha));
}
