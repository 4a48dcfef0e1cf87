// A cloud service's answer: its body read by every drive's readers, its first line as the Range
// header of a resumable upload.
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "cloud/dropbox.h"
#include "cloud/google_drive.h"
#include "cloud/onedrive.h"

namespace {

const QString& arquivoTokens() {
  static const QTemporaryDir temporaria;
  static const QString caminho = QDir(temporaria.path()).filePath(QStringLiteral("tokens.tc"));
  return caminho;
}

// An offset read from an answer is none (-1) or lies within the upload.
void conferirDeslocamento(qint64 deslocamento, qint64 total) {
  if (deslocamento != -1 && (deslocamento < 0 || deslocamento > total)) std::abort();
}

void lerItens(const QJsonObject& objeto) {
  ItemDropbox(objeto);
  ItemGoogleDrive(objeto);
  ItemOneDrive(objeto);
  for (const char* lista : {"entries", "files", "value"})
    for (const QJsonValue item : objeto.value(QLatin1String(lista)).toArray()) {
      ItemDropbox(item.toObject());
      ItemGoogleDrive(item.toObject());
      ItemOneDrive(item.toObject());
    }
}

// Tokens taken from an answer come back from the token file as they were.
void conferirTokens(const TRespostaHttp& resposta) {
  const QDateTime agora(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
  TTokens tokens;
  try {
    tokens = TokensDaResposta(resposta, {QStringLiteral("antigo"), QStringLiteral("r"), {}}, agora);
  } catch (const ENuvem&) {
    return;
  }
  const TArmazemTokens armazem(arquivoTokens());
  armazem.gravar(tokens);
  const TTokens lidos = armazem.ler();
  if (lidos.acesso != tokens.acesso || lidos.renovacao != tokens.renovacao ||
      lidos.expira != tokens.expira)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  TRespostaHttp resposta;
  resposta.status = 403;
  resposta.corpo =
      QByteArray(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
  resposta.cabecalhos = {{"range", resposta.corpo.left(resposta.corpo.indexOf('\n'))}};

  ResumoErroDropbox(resposta);
  MotivoErro(resposta);
  LimiteDeTaxaGoogleDrive(resposta);
  QJsonObject objeto;
  try {
    objeto = ObjetoJson(resposta);
  } catch (const ENuvem&) {
    // Not a JSON object: the readers above have had it as an error's text.
  }
  lerItens(objeto);
  for (const qint64 total : {qint64{0}, qint64{1} << 40}) {
    conferirDeslocamento(DeslocamentoCorretoDropbox(resposta, total), total);
    conferirDeslocamento(ProximoDeslocamentoGoogleDrive(resposta, total), total);
    conferirDeslocamento(InicioEsperadoOneDrive(objeto, total), total);
  }
  conferirTokens(resposta);
  return 0;
}
