/*
 * Checks that a remote file name is a single plain path segment, and derives the names of the
 * older copies kept beside a file.
 */
#include "storage/nome_remoto.h"

#include <algorithm>

#include "support/excecoes.h"

namespace {

bool controle(QChar c) {
  // Unicode category Cc, covering the C0 and C1 control codes and DEL.
  return c.category() == QChar::Other_Control;
}

}  // namespace

bool NomeRemotoSeguro(const QString& nome) {
  return !nome.isEmpty() && nome != QLatin1String(".") && nome != QLatin1String("..") &&
         !nome.contains(u'/') && !nome.contains(u'\\') &&
         std::none_of(nome.begin(), nome.end(), controle);
}

void ValidarNomeRemoto(const QString& nome) {
  if (NomeRemotoSeguro(nome)) return;
  QString visivel = nome;
  // Control characters become "?" so the message shows where they were without printing them.
  std::replace_if(visivel.begin(), visivel.end(), controle, u'?');
  throw EUserWarning(QStringLiteral("O nome de arquivo \"%1\" não é aceito: um arquivo da pasta do "
                                    "cliente não pode ter \"/\", \"\\\", \"..\" nem caracteres de "
                                    "controle no nome.")
                         .arg(visivel));
}

QString GeracaoAnterior(const QString& nome, int numero) {
  const qsizetype barra = nome.lastIndexOf(u'/');
  qsizetype ponto = nome.lastIndexOf(u'.');
  // A dot that is missing, inside a folder name, or at the start of the file name does not count
  // as an extension. So "/a/b.fbk" with 2 gives "/a/b.anterior-2.fbk", and ".cfg" with 1 gives
  // ".cfg.anterior-1".
  if (ponto <= barra + 1) ponto = nome.size();
  return nome.left(ponto) + QStringLiteral(".anterior-%1").arg(numero) + nome.mid(ponto);
}
