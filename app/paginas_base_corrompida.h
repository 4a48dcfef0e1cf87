#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// Where a file support staff named is downloaded when the client's database cannot be read.
class TPaginaDownloadCorrompida : public QWidget {
  Q_OBJECT

 public:
  TPaginaDownloadCorrompida();

  // The name as typed; EUserWarning when nothing but blanks was typed.
  QString nomeInformado() const;
  void setNomeArquivo(const QString& nome);
  void setOcupado(bool ocupado);

 signals:
  void baixar();

 private:
  QPushButton* btnDownloadFinal;
  QLineEdit* edtNomeArquivo;
};

// The unique name the last upload got when the client's database cannot be read, for the user
// to pass on to support.
class TPaginaUploadCorrompida : public QWidget {
  Q_OBJECT

 public:
  TPaginaUploadCorrompida();

  QString nomeEnviado() const;
  void setNomeEnviado(const QString& nome);

 private:
  QLineEdit* edtUploadUniqueName;
};
