#include "app/dialogos_console.h"

#include <QDir>
#include <cstdio>

#include "controller/falhas.h"

namespace {

void escrever(std::FILE* saida, const QString& texto) {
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
  if (tipo == TTipoMensagem::Informacao && !FSaidaSoDados)
    EscreverSaida(texto);
  else
    EscreverErro(texto);
}

bool TDialogosConsole::pergunta(const QString& /*titulo*/, const QString& texto) {
  EscreverErro(texto + QStringLiteral("\nResposta: não."));
  return false;
}

bool TDialogosConsole::substituir(const QString& /*titulo*/, const QString& texto) {
  if (!FSubstituir)
    throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                        texto + QStringLiteral("\nUse --substituir para substituir o arquivo."));
  return true;
}

QString TDialogosConsole::abrirArquivo(const QString&, const QString&, const QString&) {
  return FArquivo;
}

// The name the program proposes, in the current folder, unless the command gave a target.
QString TDialogosConsole::salvarArquivo(const QString&, const QString&,
                                        const QString& nomeSugerido) {
  if (FDestino.isEmpty()) return QDir::current().filePath(nomeSugerido);
  return QFileInfo(FDestino).isDir() ? QDir(FDestino).filePath(nomeSugerido) : FDestino;
}

bool TDialogosConsole::abrirNoDesktop(const QUrl& endereco) {
  EscreverSaida(endereco.toString());
  return true;
}

void TDialogosConsole::copiar(const QString& texto) {
  EscreverSaida(texto);
}
