#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "controller/dialogos.h"

// Answers the window's prompts from a script and records what was shown and copied.
class TDialogosRoteiro : public IDialogos {
 public:
  struct TMensagem {
    TTipoMensagem tipo;
    QString titulo;
    QString texto;
  };

  std::vector<TMensagem> mensagens;
  std::vector<QString> perguntas;
  std::deque<bool> respostas;
  std::deque<QString> arquivos;
  std::vector<QUrl> abertos;
  // Acts for the desktop on what it opens (the tests' browser on a consent page).
  std::function<void(const QUrl&)> aoAbrir;
  std::vector<QString> filtros;
  std::vector<QString> pastas;
  std::vector<QString> sugeridos;  // names the save dialog proposed
  // Answers of the direct e-mail dialog; empty stands for "Cancelar".
  std::deque<std::optional<TRespostaEmail>> emails;
  // What went to the clipboard, oldest first.
  std::vector<QString> copiados;

  void mensagem(TTipoMensagem tipo, const QString& titulo, const QString& texto) override {
    mensagens.push_back({tipo, titulo, texto});
  }
  bool pergunta(const QString& titulo, const QString& texto) override {
    perguntas.push_back(titulo + QLatin1String(": ") + texto);
    if (respostas.empty()) {
      ADD_FAILURE() << "pergunta sem resposta no roteiro: " << texto.toStdString();
      return false;
    }
    const bool resposta = respostas.front();
    respostas.pop_front();
    return resposta;
  }
  QString abrirArquivo(const QString& /*titulo*/, const QString& pasta,
                       const QString& filtro) override {
    filtros.push_back(filtro);
    pastas.push_back(pasta);
    return proximoArquivo();
  }
  QString salvarArquivo(const QString& /*titulo*/, const QString& /*filtro*/,
                        const QString& nomeSugerido) override {
    sugeridos.push_back(nomeSugerido);
    return proximoArquivo();
  }
  bool abrirNoDesktop(const QUrl& endereco) override {
    abertos.push_back(endereco);
    if (aoAbrir) aoAbrir(endereco);
    return true;
  }
  void copiar(const QString& texto) override { copiados.push_back(texto); }
  std::optional<TRespostaEmail> emailDireto() override {
    if (emails.empty()) {
      ADD_FAILURE() << "diálogo de email sem resposta no roteiro";
      return std::nullopt;
    }
    const bool enviar = emails.front().has_value();
    TRespostaEmail resposta = enviar ? *emails.front() : TRespostaEmail{};
    emails.pop_front();
    if (!enviar) return std::nullopt;
    return resposta;
  }

 private:
  QString proximoArquivo() {
    if (arquivos.empty()) {
      ADD_FAILURE() << "diálogo de arquivo sem resposta no roteiro";
      return {};
    }
    QString arquivo = arquivos.front();
    arquivos.pop_front();
    return arquivo;
  }
};
