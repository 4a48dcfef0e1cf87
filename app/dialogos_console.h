#pragma once

#include "controller/dialogos.h"

// The prompts of a command given on the command line: nobody is there to answer. The command
// gives the files and whether one replaces another; any question is answered no, and no file is
// chosen in a dialog. Messages go to the standard output, errors to the standard error; when the
// standard output carries data for another program (listar --json), messages go with the errors.
class TDialogosConsole : public IDialogos {
 public:
  explicit TDialogosConsole(bool saidaSoDados) : FSaidaSoDados(saidaSoDados) {}

  void mensagem(TTipoMensagem tipo, const QString& titulo, const QString& texto) override;
  bool pergunta(const QString& titulo, const QString& texto) override;
  QString abrirArquivo(const QString& /*titulo*/, const QString& /*pasta*/,
                       const QString& /*filtro*/) override {
    return {};
  }
  QString salvarArquivo(const QString& /*titulo*/, const QString& /*filtro*/,
                        const QString& /*nomeSugerido*/) override {
    return {};
  }
  bool abrirNoDesktop(const QUrl& endereco) override;
  std::optional<TRespostaEmail> emailDireto() override { return std::nullopt; }
  void copiar(const QString& texto) override;

 private:
  bool FSaidaSoDados;
};

// Lines to the console: the standard output or error, in UTF-8.
void EscreverSaida(const QString& texto);
void EscreverErro(const QString& texto);
