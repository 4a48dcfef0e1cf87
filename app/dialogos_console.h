#pragma once

#include "controller/dialogos.h"

// The prompts of a command given on the command line: nobody is there to answer. The files to
// send and where to save come from the command; a question about replacing a file is answered by
// --substituir (without it the command stops with a message that says so); any other question is
// answered no. Messages go to the standard output, errors to the standard error; when the
// standard output carries data for another program (listar --json), messages go with the errors.
class TDialogosConsole : public IDialogos {
 public:
  TDialogosConsole(QString arquivo, QString destino, bool substituir, bool saidaSoDados)
      : FArquivo(std::move(arquivo)),
        FDestino(std::move(destino)),
        FSubstituir(substituir),
        FSaidaSoDados(saidaSoDados) {}

  void mensagem(TTipoMensagem tipo, const QString& titulo, const QString& texto) override;
  bool pergunta(const QString& titulo, const QString& texto) override;
  bool substituir(const QString& titulo, const QString& texto) override;
  QString abrirArquivo(const QString& titulo, const QString& pasta, const QString& filtro) override;
  QString salvarArquivo(const QString& titulo, const QString& filtro,
                        const QString& nomeSugerido) override;
  bool abrirNoDesktop(const QUrl& endereco) override;
  std::optional<TRespostaEmail> emailDireto() override { return std::nullopt; }
  void copiar(const QString& texto) override;

 private:
  QString FArquivo;
  QString FDestino;
  bool FSubstituir;
  bool FSaidaSoDados;
};

// Lines to the console: the standard output or error, in UTF-8.
void EscreverSaida(const QString& texto);
void EscreverErro(const QString& texto);
