/*
 * Groups the FTP control-channel lines that libcurl passes along into TRespostaFTP replies, each
 * tied to the verb of the command last sent. comandoEnviado has to be called before the reply's
 * first line arrives for the reply to carry that verb. receberLinha opens a reply at the first
 * coded line, appends each line, and closes the reply at a line with the same code followed by a
 * space or by nothing. Each line of a reply also goes to the IAcompanhamento log when one is set.
 */
#include "transfer/respostas_ftp.h"

#include <algorithm>

#include "storage/armazenamento_remoto.h"
#include "transfer/texto_ftp.h"
#include "transfer/tipos_ftp.h"

namespace {

// The code of a line that starts with one ("230 ", "211-", "220"), otherwise 0.
int codigoDe(QByteArrayView linha) {
  if (linha.size() < 3) return 0;
  for (char c : linha.first(3))
    if (c < '0' || c > '9') return 0;
  // Example: "230-" and "230 " qualify, while "2305" does not.
  if (linha.size() > 3 && linha[3] != ' ' && linha[3] != '-') return 0;
  return linha.first(3).toInt();
}

QByteArrayView semQuebra(QByteArrayView linha) {
  while (linha.endsWith('\n') || linha.endsWith('\r')) linha.chop(1);
  return linha;
}

}  // namespace

TTipoFalha TRespostaFTP::tipoFalha() const {
  // Any 4xx is treated as a network failure first. A 550 means not found only for verbs on an
  // existing file; a 550 to any other verb is a refusal.
  if (passageira()) return TTipoFalha::Rede;
  static const QList<QByteArray> SobreArquivo{"RETR", "SIZE", "MDTM", "DELE", "RNFR"};
  return codigo == 550 && SobreArquivo.contains(comando) ? TTipoFalha::NaoEncontrado
                                                         : TTipoFalha::Recusa;
}

void TLeitorRespostas::comandoEnviado(QByteArrayView linha) {
  const qsizetype espaco = linha.indexOf(' ');
  FComando = semQuebra(espaco < 0 ? linha : linha.first(espaco)).toByteArray().toUpper();
}

int TLeitorRespostas::receberLinha(QByteArrayView bruta) {
  const QByteArrayView linha = semQuebra(bruta);
  const int codigo = codigoDe(linha);
  // Example: "211-Features:" continues a reply, and "211 End" or a bare "211" ends it.
  const bool ultima = codigo != 0 && (linha.size() == 3 || linha[3] == ' ');
  if (FEmCurso.codigo == 0) {
    // Lines outside any reply, such as libcurl's own, return 0 and are not logged.
    if (codigo == 0) return 0;
    FEmCurso = {codigo, {}, FComando};
  }
  // Inside a multi-line reply, lines that repeat the code lose it; the others stay whole.
  const bool mesmoCodigo = codigo == FEmCurso.codigo;
  // Example: in a 211 reply, "211-Features:" keeps "Features:", " MDTM" stays whole, and "211 End"
  // keeps "End".
  const QString texto =
      decodificarTextoFTP(mesmoCodigo ? linha.sliced(qMin<qsizetype>(4, linha.size())) : linha);
  // Taken before the reply may be closed and FEmCurso reset.
  const int codigoResposta = FEmCurso.codigo;
  FEmCurso.linhas.append(texto);
  if (mesmoCodigo && ultima) {
    FRespostas.append(std::move(FEmCurso));
    FEmCurso = {};
  }
  emitir(texto);
  return codigoResposta;
}

void TLeitorRespostas::limpar() {
  FRespostas.clear();
  FEmCurso = {};
}

const TRespostaFTP* TLeitorRespostas::respostaA(QByteArrayView comando) const {
  // Searches from the newest reply, so a verb sent twice yields its later answer.
  const auto resposta =
      std::find_if(FRespostas.crbegin(), FRespostas.crend(),
                   [&](const TRespostaFTP& lida) { return lida.comando == comando; });
  return resposta == FRespostas.crend() ? nullptr : &*resposta;
}

void TLeitorRespostas::emitir(const QString& texto) {
  if (FAcompanhamento) FAcompanhamento->registrar(texto);
}

QString pastaDaResposta257(const QString& texto) {
  if (!texto.startsWith(u'"'))
    throw EFTPErro(QStringLiteral("Resposta inesperada do servidor à pasta atual: %1").arg(texto));
  QString pasta;
  // A doubled quote stands for one; the first single quote ends the path and the rest is ignored.
  // Example: "\"/a \"\"b\"\"\" ok" gives /a "b".
  for (qsizetype i = 1; i < texto.size(); ++i) {
    if (texto[i] != u'"') {
      pasta += texto[i];
    } else if (i + 1 < texto.size() && texto[i + 1] == u'"') {
      pasta += u'"';
      ++i;
    } else {
      return pasta;
    }
  }
  // Reached only when no closing quote is found.
  throw EFTPErro(QStringLiteral("Resposta inesperada do servidor à pasta atual: %1").arg(texto));
}
