#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QWidget>

#include "app/principal.h"
#include "comum/dialogos_roteiro.h"

// A fresh main window per test, shown offscreen, with scripted prompts and no settings file.
class JanelaTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    limparPasta();
    abrirJanela();
  }

  void TearDown() override {
    janela.reset();
    limparPasta();
  }

  // A new window, as the program opens it, over whatever lies beside the executable now.
  void abrirJanela() {
    janela.reset();
    auto dialogos = std::make_unique<TDialogosRoteiro>();
    roteiro = dialogos.get();
    janela = std::make_unique<TfPrincipal>(std::move(dialogos));
    janela->show();
    QCoreApplication::processEvents();
  }

  static QString beiraDoExecutavel(const QString& nome) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(nome);
  }
  static QString caminhoConfiguracao() {
    return beiraDoExecutavel(QStringLiteral("FTPTamaskel.tmk"));
  }

  // The settings file and any system's ini file a test left beside the executable.
  static void limparPasta() {
    QDir pasta(QCoreApplication::applicationDirPath());
    for (const QString& nome : pasta.entryList({QStringLiteral("*.ini"), QStringLiteral("*.tmk")}))
      pasta.remove(nome);
  }

  template <typename T = QWidget>
  T* controle(const char* nome) const {
    T* achado = janela->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(achado, nullptr) << "controle ausente: " << nome;
    return achado;
  }

  // The status log's lines, oldest first.
  QStringList linhasLog() const {
    return controle<QPlainTextEdit>("memoLog")->toPlainText().split(QLatin1Char('\n'));
  }

  std::unique_ptr<TfPrincipal> janela;
  TDialogosRoteiro* roteiro = nullptr;
};
