/*
 * Builds the two pages used when the client's database cannot be read. The download page lets the
 * user type the file name support gave them. Its "Baixar" button only emits baixar, and the window
 * then reads the name through nomeInformado. The upload page shows the unique name the last upload
 * received. Neither page reaches storage itself: the window fills and reads their fields through
 * the accessors, and setOcupado locks the download button while a job runs.
 */
#include "app/paginas_base_corrompida.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/controles.h"
#include "support/excecoes.h"

TPaginaDownloadCorrompida::TPaginaDownloadCorrompida()
    : btnDownloadFinal(CriarBotao("btnDownloadFinal", QStringLiteral("Baixar"))),
      edtNomeArquivo(CriarCampo("edtNomeArquivo")) {
  CriarPagina(this, "TabSheet2", QStringLiteral("Download Base Corrompida"));
  auto* texto = nomear(
      new QLabel(QStringLiteral(
          "Para baixar arquivos sem conexão com o banco de dados, é necessário informar o nome "
          "completo do arquivo disponibilizado pelo suporte técnico.")),
      "Label1");
  texto->setWordWrap(true);
  auto* linha = new QHBoxLayout;
  linha->addWidget(rotular(QStringLiteral("Nome do Arquivo"), edtNomeArquivo), 1);
  linha->addWidget(btnDownloadFinal, 0, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(texto);
  layout->addLayout(linha);
  layout->addStretch();
  connect(btnDownloadFinal, &QPushButton::clicked, this, &TPaginaDownloadCorrompida::baixar);
}

void TPaginaDownloadCorrompida::setOcupado(bool ocupado) {
  btnDownloadFinal->setEnabled(!ocupado);
}

QString TPaginaDownloadCorrompida::nomeInformado() const {
  // The check trims, so a name made only of spaces is refused. The text returned is untrimmed,
  // though, and keeps any leading or trailing blanks the user typed.
  if (edtNomeArquivo->text().trimmed().isEmpty())
    throw EUserWarning(QStringLiteral("Informe o nome completo do arquivo"));
  return edtNomeArquivo->text();
}

void TPaginaDownloadCorrompida::setNomeArquivo(const QString& nome) {
  edtNomeArquivo->setText(nome);
}

TPaginaUploadCorrompida::TPaginaUploadCorrompida()
    : edtUploadUniqueName(CriarCampo("edtUploadUniqueName")) {
  CriarPagina(this, "TabSheet3", QStringLiteral("Upload Base Corrompida"));
  // Only setNomeEnviado fills it; the user can select and copy the name but not edit it.
  edtUploadUniqueName->setReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rotular(QStringLiteral("Nome do Arquivo Enviado"), edtUploadUniqueName));
  layout->addStretch();
}

QString TPaginaUploadCorrompida::nomeEnviado() const {
  return edtUploadUniqueName->text();
}

void TPaginaUploadCorrompida::setNomeEnviado(const QString& nome) {
  edtUploadUniqueName->setText(nome);
}
