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
  return {"SYSDBA", "SenhaSYSDBA"};
}

QString valorBanco(const char* chave) {
  return TImplantacao().valor(QStringLiteral("BANCO"), QString::fromLatin1(chave));
}

}  // namespace

QString UsuarioBanco(TGrupoLogin grupo) {
  return QString::fromLatin1(login(grupo).usuario);
}

QString SenhaBanco(TGrupoLogin grupo) {
  return valorBanco(login(grupo).chaveSenha);
}

QString DominioWindowsFabricante() {
  return valorBanco("DominioWindows");
}
