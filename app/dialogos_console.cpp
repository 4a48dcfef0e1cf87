/*
 * Writes console lines as UTF-8, each ending in a newline and flushed at once. For each message it
 * picks standard output or standard error.
 */
#include "app/dialogos_console.h"

#include <QDir>
#include <cstdio>

#include "controller/falhas.h"

namespace {

void escrever(std::FILE* saida, const QString& texto) {
  // The flush makes each line leave at once, so lines on the two streams keep the order they were
  // written in.
  std::fputs(texto.toUtf8().append('\n').constData(), saida);
  std::fflush(saida);
}

}  // namespace

void EscreverSaida(const QString& texto) {
  escrever(stdout, texto);
}

void EscreverErro(const QString& texto) {
  escrever(stderr, texto);
}

void TDialogosConsole::mensagem(TTipoMensagem tipo, const QString& /*titulo*/,
                                const QString& texto) {
  // Only informational messages go to standard output, and only when it carries no data. Warnings
  // and errors always go to standard error.
  if (tipo == TTipoMensagem::Informacao && !FSaidaSoDados)
    EscreverSaida(texto);
  else
    EscreverErro(texto);
}

bool TDialogosConsole::pergunta(const QString& /*titulo*/, const QString& texto) {
  // The question is printed together with its fixed answer, so the log shows what was assumed.
  EscreverErro(texto + QStringLiteral("\nResposta: não."));
  return false;
}

bool TDialogosConsole::abrirNoDesktop(const QUrl& endereco) {
  // The address is printed instead of opened, and the call reports success.
  EscreverSaida(endereco.toString());
  return true;
}

void TDialogosConsole::copiar(const QString& texto) {
  EscreverSaida(texto);
}
