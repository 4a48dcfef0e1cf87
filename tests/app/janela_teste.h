#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QWidget>

#include "app/principal.h"
#include "tests/app/dialogos_roteiro.h"

// A fresh main window per test, shown offscreen, with scripted prompts and no settings file.
class JanelaTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(caminhoConfiguracao());
    auto dialogos = std::make_unique<TDialogosRoteiro>();
    roteiro = dialogos.get();
    janela = std::make_unique<TfPrincipal>(std::move(dialogos));
    janela->show();
    QCoreApplication::processEvents();
  }

  void TearDown() override {
    janela.reset();
    QFile::remove(caminhoConfiguracao());
  }

  static QString caminhoConfiguracao() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("FTPTamaskel.tmk"));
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
