#include "support/arquivo_dono.h"

#include <QSaveFile>
#include <string_view>

#include "support/plataforma/arquivos.h"
#include "support/plataforma/erros.h"

namespace {

// QSaveFile makes its temporary with the umask's mode (or the folder's inherited access list): a
// secret's temporary is made by the platform layer instead, the user's alone from the start.
QString gravarSoDoDono(const QString& caminho, const QByteArray& dados) {
  try {
    plataforma::gravarSoDoDono(caminho.toStdString(), std::string_view(dados.data(), dados.size()));
    return {};
  } catch (const EPlataforma& erro) {
    return QString::fromUtf8(erro.what());
  }
}

}  // namespace

QString GravarArquivoSeguro(const QString& caminho, const QByteArray& dados, bool soDono) {
  if (soDono) return gravarSoDoDono(caminho, dados);
  QSaveFile arquivo(caminho);
  const bool ok = arquivo.open(QIODevice::WriteOnly) && arquivo.write(dados) == dados.size() &&
                  arquivo.commit();
  return ok ? QString() : arquivo.errorString();
}
