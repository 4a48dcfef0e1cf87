#pragma once

#include <QString>
#include <array>

class TImplantacao;

// The database logins of the maker's systems. User names are fixed; passwords come from the
// deployment file, never from the source code.
enum class TGrupoLogin { Contabil, Folha, Receita, AdministradorFirebird };

QString UsuarioBanco(TGrupoLogin grupo);

// The passwords and the maker's own Windows domain, as one installation's deployment file gives
// them; empty ones where it gives none.
class TLoginsBanco {
 public:
  TLoginsBanco() = default;
  explicit TLoginsBanco(const TImplantacao& implantacao);

  QString senha(TGrupoLogin grupo) const { return FSenhas.at(static_cast<size_t>(grupo)); }
  // Where every year database counts as in use.
  const QString& dominioWindowsFabricante() const { return FDominio; }

 private:
  std::array<QString, 4> FSenhas;
  QString FDominio;
};
