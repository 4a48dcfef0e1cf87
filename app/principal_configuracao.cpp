// The three settings pages and the readers the rest of the window uses.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

#include "app/principal.h"

void TfPrincipal::LerConfiguracaoFTP(TDadosFTP& dados) const {
  // Each reader opens the settings file anew, so it returns what was last saved, not what the page
  // shows.
  dados = TArquivoConfiguracao().lerFTP();
}

void TfPrincipal::LerConfiguracaoCloud(TDadosCloud& dados) const {
  dados = TArquivoConfiguracao().lerCloud();
}

void TfPrincipal::LerOutrasOpcoes(QString& extensao) const {
  extensao = TArquivoConfiguracao().lerOutrasOpcoes().extensao;
}

// Every field is checked while the record is built, so a bad one writes nothing.
void TfPrincipal::GravarConfiguracao(quint8 secao) {
  const TArquivoConfiguracao arquivo;
  // Section 0 is the FTP page, 1 the cloud page, 2 the other options. Any other value writes
  // nothing.
  switch (secao) {
    case 0:
      // The record's last member is passed empty.
      arquivo.gravarFTP({edtFTPServidor->text(), portaFTPInformada(edtFTPPorta->text()),
                         edtFTPUsuario->text(), edtFTPSenha->text(), ckPassiveMode->isChecked(),
                         pastaFTPInformada(edtFTPPasta->text()), QString()});
      break;
    case 1:
      // `qMax` turns an empty combo's -1 into 0, the first drive type.
      arquivo.gravarCloud({static_cast<TZEVCloudDriveFNC>(qMax(cbTipoCloud->currentIndex(), 0)),
                           edtAPIKey->text(), edtAPISecret->text(), edtPortaCallBack->value()});
      break;
    case 2:
      arquivo.gravarOutrasOpcoes({edtExtensao->text()});
      break;
    default:
      break;
  }
}

// Showing a settings page reloads it from the file, so unsaved edits from an earlier visit are
// lost.
void TfPrincipal::PageControl1Change() {
  QWidget* ativa = PageControl1->currentWidget();
  if (ativa == tsFTPExterno) tsFTPExternoShow();
  if (ativa == tsCloud) tsCloudShow();
  if (ativa == tsOutrasOpcoes) tsOutrasOpcoesShow();
}

void TfPrincipal::mmConfigFTPExternoClick() {
  PageControl1->setCurrentWidget(tsFTPExterno);
}

void TfPrincipal::mmConfigCloudClick() {
  PageControl1->setCurrentWidget(tsCloud);
}

void TfPrincipal::mmOutrasOpcoesClick() {
  PageControl1->setCurrentWidget(tsOutrasOpcoes);
}

void TfPrincipal::tsFTPExternoShow() {
  TDadosFTP dados;
  LerConfiguracaoFTP(dados);
  edtFTPServidor->setText(dados.url);
  edtFTPPorta->setText(QString::number(dados.porta));
  edtFTPUsuario->setText(dados.usuario);
  edtFTPSenha->setText(dados.senha);
  edtFTPPasta->setText(dados.pasta);
  ckPassiveMode->setChecked(dados.modoPassivo);
}

void TfPrincipal::tsCloudShow() {
  // The name list is rebuilt on every show before the saved type is selected.
  cbTipoCloud->clear();
  cbTipoCloud->addItems(NomesCloudDrive());
  TDadosCloud dados;
  LerConfiguracaoCloud(dados);
  const int indice = static_cast<int>(dados.tipo);
  // A saved type past the list, such as 5 with three names, leaves nothing selected rather than a
  // wrong drive.
  cbTipoCloud->setCurrentIndex(indice < cbTipoCloud->count() ? indice : -1);
  edtAPIKey->setText(dados.apiKey);
  edtAPISecret->setText(dados.apiSecret);
  edtPortaCallBack->setValue(dados.portaCallback);
}

void TfPrincipal::tsOutrasOpcoesShow() {
  TOutrasOpcoes opcoes;
  LerOutrasOpcoes(opcoes.extensao);
  edtExtensao->setText(opcoes.extensao);
}

// Picking another drive type empties the key and secret fields. The saved values stay until the
// next save.
void TfPrincipal::cbTipoCloudClick() {
  edtAPIKey->clear();
  edtAPISecret->clear();
}

void TfPrincipal::btnSalvarClick() {
  // Each save then switches to the empty page, which fires `PageControl1Change` without reloading
  // any page.
  GravarConfiguracao(0);
  PageControl1->setCurrentWidget(tsNenhum);
}

void TfPrincipal::BitBtn1Click() {
  GravarConfiguracao(1);
  PageControl1->setCurrentWidget(tsNenhum);
}

void TfPrincipal::BitBtn3Click() {
  GravarConfiguracao(2);
  PageControl1->setCurrentWidget(tsNenhum);
}

void TfPrincipal::btnFecharClick() {
  PageControl1->setCurrentWidget(tsNenhum);
}
