#pragma once

#include <QDialog>
#include <exception>
#include <functional>

#include "controller/dialogos.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

// The direct e-mail dialog: recipients, a note that opens the message and the attachments. It
// sends nothing; its caller reads what it collected after "Enviar".
class TfEmail : public QDialog {
  Q_OBJECT

 public:
  // Files above this size (10 "MB" of 1,024,000 bytes) are refused as attachments.
  static constexpr qint64 TamanhoMaximoAnexo = 10240000;

  // Prompts go through `dialogos`; attachments are looked for from `pastaAnexos`; an exception a
  // handler raises goes to `aoFalhar`.
  TfEmail(IDialogos& dialogos, QString pastaAnexos,
          std::function<void(std::exception_ptr)> aoFalhar, QWidget* pai = nullptr);

  TRespostaEmail resposta() const;

 private:
  template <typename Emissor, typename Sinal>
  void Ligar(Emissor* emissor, Sinal sinal, void (TfEmail::*metodo)()) {
    connect(emissor, sinal, this, [this, metodo] {
      try {
        (this->*metodo)();
      } catch (...) {
        FAoFalhar(std::current_exception());
      }
    });
  }

  void CriarControles();
  QGroupBox* CriarGrupoPara();
  QGroupBox* CriarGrupoCorpo();
  QGroupBox* CriarGrupoAnexos();
  QWidget* CriarBotoes();
  void btnEnviarClick();
  void AdicionarAnexoClick();
  void RemoverAnexoClick();
  void AdicionarAnexo(int linha, const QString& caminho, qint64 tamanho);

  IDialogos& FDialogos;
  QString FPastaAnexos;
  std::function<void(std::exception_ptr)> FAoFalhar;
  // Full paths of the attachments, one per row of lvAnexo, in the same order.
  QStringList FlistaAnexos;

  QLineEdit* edtEmail = nullptr;
  QLabel* Label1 = nullptr;
  QPlainTextEdit* mmCorpo = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QTableWidget* lvAnexo = nullptr;
  QCheckBox* chkAnexarDiario = nullptr;
  QPushButton* btnEnviar = nullptr;
  QPushButton* btnCancelar = nullptr;
};
