#pragma once

#include <QString>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

// How the window's parts make their controls, so every part names and labels them alike.

// The control with its object name, which the tests and assistive technology use. A description
// for assistive technology is given only to controls that show no text of their own.
template <typename Controle>
Controle* nomear(Controle* controle, const char* nome, const QString& descricao = QString()) {
  controle->setObjectName(QString::fromLatin1(nome));
  if (!descricao.isEmpty()) controle->setAccessibleName(descricao);
  return controle;
}

// A menu item with its object name.
QAction* CriarItem(QMenu* menu, const char* nome, const QString& texto);

// A push button named as its caption reads.
QPushButton* CriarBotao(const char* nome, const QString& texto);

// An edit that leaves dropped files to the window, which takes them as uploads.
QLineEdit* CriarCampo(const char* nome);

// A caption above its field, as the labelled edits of the pages show them; the field is named
// for assistive technology by its caption.
QWidget* rotular(const QString& rotulo, QWidget* campo);

// A page of the window's page area; its title names it.
QWidget* CriarPagina(QWidget* pagina, const char* nome, const QString& titulo);

// "Salvar" and "Fechar" at the bottom right of a settings page.
QWidget* CriarBotoesPagina(QPushButton* salvar, QPushButton* fechar);
