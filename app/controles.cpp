/*
 * Builds the small controls the window's parts share. Every one gets its object name through
 * nomear or setObjectName, so each part names its controls the same way.
 */
#include "app/controles.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

QAction* CriarItem(QMenu* menu, const char* nome, const QString& texto) {
  QAction* item = menu->addAction(texto);
  item->setObjectName(QString::fromLatin1(nome));
  return item;
}

QPushButton* CriarBotao(const char* nome, const QString& texto) {
  return nomear(new QPushButton(texto), nome);
}

QLineEdit* CriarCampo(const char* nome) {
  auto* campo = nomear(new QLineEdit, nome);
  // With drops refused, a drag over the field is offered to the field's ancestors instead of being
  // pasted into the edit.
  campo->setAcceptDrops(false);
  return campo;
}

QWidget* rotular(const QString& rotulo, QWidget* campo) {
  auto* caixa = new QWidget;
  auto* layout = new QVBoxLayout(caixa);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* etiqueta = new QLabel(rotulo);
  // The buddy lets a mnemonic in the caption move focus to the field.
  etiqueta->setBuddy(campo);
  layout->addWidget(etiqueta);
  layout->addWidget(campo);
  campo->setAccessibleName(rotulo);
  return caixa;
}

QWidget* CriarPagina(QWidget* pagina, const char* nome, const QString& titulo) {
  // The title also becomes the accessible name. nomear sets it only when the title is not empty.
  nomear(pagina, nome, titulo);
  pagina->setWindowTitle(titulo);
  return pagina;
}

QWidget* CriarBotoesPagina(QPushButton* salvar, QPushButton* fechar) {
  auto* linha = new QWidget;
  auto* layout = new QHBoxLayout(linha);
  layout->setContentsMargins(0, 0, 0, 0);
  // The stretch takes the free width, so both buttons sit at the right edge, salvar before fechar.
  layout->addStretch();
  layout->addWidget(salvar);
  layout->addWidget(fechar);
  return linha;
}
