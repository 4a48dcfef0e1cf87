#pragma once

#include <QString>

// The database logins of the maker's systems. User names are fixed; passwords come from the
// deployment file, never from the source code.
enum class TGrupoLogin { Contabil, Folha, Receita, AdministradorFirebird };

QString UsuarioBanco(TGrupoLogin grupo);
QString SenhaBanco(TGrupoLogin grupo);

// The maker's own Windows domain, where every year database counts as in use.
QString DominioWindowsFabricante();
