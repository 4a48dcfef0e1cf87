/*
 * Builds the window's settings pages and moves each page's section of the settings file into and
 * out of its fields. Every page derives from TPaginaConfiguracao, whose constructor makes the
 * shared "Salvar" and "Fechar" buttons and turns their clicks into salvarPedido and fecharPedido.
 * Each subclass lays out its own fields, fills them in carregar and writes them back in salvar.
 * Each of these calls opens the file afresh through configuracao(). The cloud page also forwards
 * its test and help buttons as signals. The nightly-upload page passes its values, with the
 * program path and a scheduler, to SalvarEnvioAutomatico instead of writing the section directly.
 */
#include "app/paginas_configuracao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "app/controles.h"
#include "controller/envio_automatico.h"
#include "settings/configuracao.h"
#include "support/agendador.h"

namespace {

// The callback port spin box accepts 80 to 65535 and holds 8888 until carregar puts in the saved
// value.
constexpr int PortaCallbackMinima = 80;
constexpr int PortaCallbackMaxima = 65535;
constexpr int PortaCallbackPadrao = 8888;
// Width in pixels of each "?" help button, which keeps it narrow beside its field.
constexpr int LarguraBotaoAjuda = 24;

// The destinations of the nightly upload: caption, and the word the command line takes.
const QList<std::pair<QString, QString>>& DestinosEnvio() {
  // The order here is the order of the cbDestino items. The second member of each pair is the
  // item's data: carregar looks it up with findData, and salvar stores it.
  static const QList<std::pair<QString, QString>> destinos{
      {QStringLiteral("FTP Tamaskel"), QStringLiteral("tamaskel")},
      {QStringLiteral("FTP Externo"), QStringLiteral("externo")},
      {QStringLiteral("Cloud"), QStringLiteral("cloud")}};
  return destinos;
}

// A "?" button; what it helps with is its description and its tip.
QPushButton* botaoAjuda(const char* nome, const QString& assunto) {
  QPushButton* botao = CriarBotao(nome, QStringLiteral("?"));
  // The subject goes in both places because the button's visible text is only "?".
  botao->setAccessibleDescription(assunto);
  botao->setToolTip(assunto);
  botao->setFixedWidth(LarguraBotaoAjuda);
  return botao;
}

}  // namespace

TPaginaConfiguracao::TPaginaConfiguracao(TInstalacao instalacao, const char* nome,
                                         const QString& titulo, const char* nomeSalvar,
                                         const char* nomeFechar)
    : FInstalacao(std::move(instalacao)),
      FSalvar(CriarBotao(nomeSalvar, QStringLiteral("Salvar"))),
      FFechar(CriarBotao(nomeFechar, QStringLiteral("Fechar"))) {
  CriarPagina(this, nome, titulo);
  connect(FSalvar, &QPushButton::clicked, this, &TPaginaConfiguracao::salvarPedido);
  connect(FFechar, &QPushButton::clicked, this, &TPaginaConfiguracao::fecharPedido);
}

TPaginaFTPExterno::TPaginaFTPExterno(const TInstalacao& instalacao)
    : TPaginaConfiguracao(instalacao, "tsFTPExterno", QStringLiteral("FTP Externo"), "btnSalvar",
                          "btnFechar"),
      edtFTPServidor(CriarCampo("edtFTPServidor")),
      edtFTPPorta(CriarCampo("edtFTPPorta")),
      edtFTPUsuario(CriarCampo("edtFTPUsuario")),
      edtFTPSenha(CriarCampo("edtFTPSenha")),
      edtFTPPasta(CriarCampo("edtFTPPasta")),
      ckPassiveMode(nomear(new QCheckBox(QStringLiteral("Modo Passivo")), "ckPassiveMode")) {
  // The validator lets only digits be typed or pasted, so portaFTPInformada receives digits or an
  // empty string.
  edtFTPPorta->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtFTPPorta));
  edtFTPSenha->setEchoMode(QLineEdit::Password);

  // Four columns. Server, port, user and password sit side by side, and the folder, the
  // passive-mode box and the buttons span all four. Row 3 stretches to push the buttons to the
  // bottom.
  auto* grade = new QGridLayout(this);
  grade->addWidget(rotular(QStringLiteral("Servidor"), edtFTPServidor), 0, 0);
  grade->addWidget(rotular(QStringLiteral("Porta"), edtFTPPorta), 0, 1);
  grade->addWidget(rotular(QStringLiteral("Usuário/Login"), edtFTPUsuario), 0, 2);
  grade->addWidget(rotular(QStringLiteral("Senha"), edtFTPSenha), 0, 3);
  grade->addWidget(rotular(QStringLiteral("Pasta Padrão"), edtFTPPasta), 1, 0, 1, 4);
  grade->addWidget(ckPassiveMode, 2, 0, 1, 4);
  grade->setRowStretch(3, 1);
  grade->addWidget(CriarBotoesPagina(FSalvar, FFechar), 4, 0, 1, 4);
  // Stretch factors of 3:1:2:2 give the server the widest column and the port the narrowest.
  grade->setColumnStretch(0, 3);
  grade->setColumnStretch(1, 1);
  grade->setColumnStretch(2, 2);
  grade->setColumnStretch(3, 2);
}

void TPaginaFTPExterno::carregar() {
  const TDadosFTP dados = configuracao().lerFTP();
  // Every field is overwritten, so reopening the page after unsaved edits shows the file's values
  // again.
  edtFTPServidor->setText(dados.url);
  edtFTPPorta->setText(QString::number(dados.porta));
  edtFTPUsuario->setText(dados.usuario);
  edtFTPSenha->setText(dados.senha);
  edtFTPPasta->setText(dados.pasta);
  ckPassiveMode->setChecked(dados.modoPassivo);
}

void TPaginaFTPExterno::salvar() const {
  // Arguments are evaluated before gravarFTP is called, so an exception from portaFTPInformada or
  // pastaFTPInformada leaves the section unwritten. The record's last two members are written as
  // empty strings.
  configuracao().gravarFTP({edtFTPServidor->text(), portaFTPInformada(edtFTPPorta->text()),
                            edtFTPUsuario->text(), edtFTPSenha->text(), ckPassiveMode->isChecked(),
                            pastaFTPInformada(edtFTPPasta->text()), QString(), QString()});
}

TPaginaCloud::TPaginaCloud(const TInstalacao& instalacao)
    : TPaginaConfiguracao(instalacao, "tsCloud", QStringLiteral("Cloud"), "BitBtn1", "BitBtn2"),
      btnTestarCloud(CriarBotao("btnTestarCloud", QStringLiteral("Testar Cloud"))),
      // The small buttons at the fields' right ends fetch the drive's registration manual.
      SpeedButton1(botaoAjuda("SpeedButton1", QStringLiteral("Ajuda sobre o App key"))),
      SpeedButton2(botaoAjuda("SpeedButton2", QStringLiteral("Ajuda sobre o App Secret"))),
      cbTipoCloud(nomear(new QComboBox, "cbTipoCloud")),
      edtAPIKey(CriarCampo("edtAPIKey")),
      edtAPISecret(CriarCampo("edtAPISecret")),
      edtPortaCallBack(nomear(new QSpinBox, "edtPortaCallBack")) {
  // Not editable, because the combo's index is cast to the drive type; only listed names can be
  // chosen.
  cbTipoCloud->setEditable(false);
  edtPortaCallBack->setRange(PortaCallbackMinima, PortaCallbackMaxima);
  edtPortaCallBack->setValue(PortaCallbackPadrao);
  // activated fires only on the user's choice, not on setCurrentIndex. Loading the saved drive in
  // carregar therefore does not clear the saved key and secret.
  connect(cbTipoCloud, &QComboBox::activated, this, &TPaginaCloud::cbTipoCloudClick);
  connect(btnTestarCloud, &QPushButton::clicked, this, &TPaginaCloud::testar);
  for (QPushButton* ajuda : {SpeedButton1, SpeedButton2})
    connect(ajuda, &QPushButton::clicked, this, &TPaginaCloud::abrirManual);

  // Two columns: the fields in column 0, and each "?" button in column 1, aligned to the bottom
  // edge of its field. Row 5 stretches so the test button stays up and the page buttons sit at the
  // bottom.
  auto* grade = new QGridLayout(this);
  grade->addWidget(rotular(QStringLiteral("Cloud"), cbTipoCloud), 0, 0, 1, 2);
  grade->addWidget(rotular(QStringLiteral("App key"), edtAPIKey), 1, 0);
  grade->addWidget(SpeedButton1, 1, 1, Qt::AlignBottom);
  grade->addWidget(rotular(QStringLiteral("App Secret"), edtAPISecret), 2, 0);
  grade->addWidget(SpeedButton2, 2, 1, Qt::AlignBottom);
  grade->addWidget(rotular(QStringLiteral("Porta Callback"), edtPortaCallBack), 3, 0, 1, 2,
                   Qt::AlignLeft);
  grade->addWidget(btnTestarCloud, 4, 0, 1, 2, Qt::AlignLeft);
  grade->setRowStretch(5, 1);
  grade->addWidget(CriarBotoesPagina(FSalvar, FFechar), 6, 0, 1, 2);
}

void TPaginaCloud::carregar() {
  // The list is rebuilt on each load, so item i is always the i-th name from NomesCloudDrive.
  cbTipoCloud->clear();
  cbTipoCloud->addItems(NomesCloudDrive());
  const TDadosCloud dados = configuracao().lerCloud();
  // The stored drive type is used directly as the index. A value past the list, for example 5 when
  // there are three names, selects nothing (-1) instead of a wrong drive.
  const int indice = static_cast<int>(dados.tipo);
  cbTipoCloud->setCurrentIndex(indice < cbTipoCloud->count() ? indice : -1);
  edtAPIKey->setText(dados.apiKey);
  edtAPISecret->setText(dados.apiSecret);
  edtPortaCallBack->setValue(dados.portaCallback);
}

void TPaginaCloud::salvar() const {
  configuracao().gravarCloud(dados());
}

TDadosCloud TPaginaCloud::dados() const {
  // With nothing selected (index -1), qMax reports type 0, the first drive. The port is the spin
  // box value, which is already held within 80 to 65535.
  return {static_cast<TZEVCloudDriveFNC>(qMax(cbTipoCloud->currentIndex(), 0)), edtAPIKey->text(),
          edtAPISecret->text(), edtPortaCallBack->value()};
}

void TPaginaCloud::setOcupado(bool ocupado) {
  // Only these three buttons are locked; the fields and Salvar/Fechar stay usable during a job.
  for (QPushButton* botao : {btnTestarCloud, SpeedButton1, SpeedButton2})
    botao->setEnabled(!ocupado);
}

void TPaginaCloud::cbTipoCloudClick() {
  edtAPIKey->clear();
  edtAPISecret->clear();
}

TPaginaOutrasOpcoes::TPaginaOutrasOpcoes(const TInstalacao& instalacao)
    : TPaginaConfiguracao(instalacao, "tsOutrasOpcoes", QStringLiteral("Outras Opções"), "BitBtn3",
                          "BitBtn4"),
      edtExtensao(CriarCampo("edtExtensao")) {
  // A single column: the field on top, then a stretch that pushes the buttons to the bottom.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rotular(QStringLiteral("Extensão personalizada"), edtExtensao));
  layout->addStretch();
  layout->addWidget(CriarBotoesPagina(FSalvar, FFechar));
}

void TPaginaOutrasOpcoes::carregar() {
  edtExtensao->setText(configuracao().lerOutrasOpcoes().extensao);
}

void TPaginaOutrasOpcoes::salvar() const {
  // Only the extension is written, as typed, including an empty one.
  configuracao().gravarOutrasOpcoes({edtExtensao->text()});
}

TPaginaEnvioAutomatico::TPaginaEnvioAutomatico(const TInstalacao& instalacao)
    : TPaginaConfiguracao(instalacao, "tsEnvioAutomatico", QStringLiteral("Envio automático"),
                          "btnSalvarEnvio", "btnFecharEnvio"),
      ckEnvioAtivo(nomear(new QCheckBox(QStringLiteral("Enviar todo dia")), "ckEnvioAtivo")),
      edtPastaBackups(CriarCampo("edtPastaBackups")),
      edtPadraoNome(CriarCampo("edtPadraoNome")),
      edtHorario(nomear(new QTimeEdit, "edtHorario")),
      cbDestino(nomear(new QComboBox, "cbDestino")),
      ckCompactarEnvio(nomear(new QCheckBox(QStringLiteral("Compactar")), "ckCompactarEnvio")),
      edtMinutosTentativas(nomear(new QSpinBox, "edtMinutosTentativas")),
      edtGeracoes(nomear(new QSpinBox, "edtGeracoes")),
      ckAvisarSuporte(
          nomear(new QCheckBox(QStringLiteral("Avisar o suporte por e-mail quando o envio falhar")),
                 "ckAvisarSuporte")),
      lblUltimoEnvio(nomear(new QLabel, "lblUltimoEnvio")) {
  edtMinutosTentativas->setRange(0, MinutosTentativasMaximo);
  edtMinutosTentativas->setSuffix(QStringLiteral(" min"));
  edtGeracoes->setRange(1, GeracoesMaximas);
  // Only hours and minutes are shown and edited. Any seconds held by the stored time pass through
  // setTime and time() unchanged.
  edtHorario->setDisplayFormat(QStringLiteral("HH:mm"));
  // Each item shows the caption and carries the command-line word as its data, which is what
  // salvar stores in envio.destino.
  for (const auto& [rotulo, destino] : DestinosEnvio()) cbDestino->addItem(rotulo, destino);
  // The record's file name and result come from files and servers: text, never markup.
  lblUltimoEnvio->setTextFormat(Qt::PlainText);
  lblUltimoEnvio->setWordWrap(true);
  lblUltimoEnvio->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // Three columns. Row 2 holds the name pattern, time and destination; row 4 holds the retry and
  // generation counts. Row 7 stretches above the buttons.
  auto* grade = new QGridLayout(this);
  grade->addWidget(ckEnvioAtivo, 0, 0, 1, 3);
  grade->addWidget(rotular(QStringLiteral("Pasta dos backups"), edtPastaBackups), 1, 0, 1, 3);
  grade->addWidget(rotular(QStringLiteral("Nome dos arquivos"), edtPadraoNome), 2, 0);
  grade->addWidget(rotular(QStringLiteral("Horário"), edtHorario), 2, 1);
  grade->addWidget(rotular(QStringLiteral("Destino"), cbDestino), 2, 2);
  grade->addWidget(ckCompactarEnvio, 3, 0, 1, 3);
  grade->addWidget(rotular(QStringLiteral("Tentar de novo por até"), edtMinutosTentativas), 4, 0);
  grade->addWidget(rotular(QStringLiteral("Cópias anteriores mantidas"), edtGeracoes), 4, 1, 1, 2);
  grade->addWidget(ckAvisarSuporte, 5, 0, 1, 3);
  grade->addWidget(lblUltimoEnvio, 6, 0, 1, 3);
  grade->setRowStretch(7, 1);
  grade->addWidget(CriarBotoesPagina(FSalvar, FFechar), 8, 0, 1, 3);
  grade->setColumnStretch(0, 2);
  grade->setColumnStretch(1, 1);
  grade->setColumnStretch(2, 1);
}

void TPaginaEnvioAutomatico::carregar() {
  // One settings object serves both reads: the upload settings and the record of the last run.
  const TArquivoConfiguracao arquivo = configuracao();
  const TEnvioAutomatico envio = arquivo.lerEnvioAutomatico();
  ckEnvioAtivo->setChecked(envio.ativo);
  edtPastaBackups->setText(envio.pasta);
  edtPadraoNome->setText(envio.padrao);
  edtHorario->setTime(envio.horario);
  // For a destination the list does not know, or an empty one, findData returns -1, and qMax shows
  // the first item, "FTP Tamaskel". Saving without changing it then writes "tamaskel".
  cbDestino->setCurrentIndex(qMax(cbDestino->findData(envio.destino), 0));
  ckCompactarEnvio->setChecked(envio.compactar);
  edtMinutosTentativas->setValue(envio.minutosTentativas);
  edtGeracoes->setValue(envio.geracoes);
  ckAvisarSuporte->setChecked(envio.avisarSuporte);
  // The label is plain text (set in the constructor), so whatever TextoUltimoEnvio returns is
  // shown literally.
  lblUltimoEnvio->setText(TextoUltimoEnvio(arquivo.lerUltimoEnvio()));
}

// What the page does not show (the first wait) stays as the file has it.
void TPaginaEnvioAutomatico::salvar() const {
  TEnvioAutomatico envio = configuracao().lerEnvioAutomatico();
  envio.ativo = ckEnvioAtivo->isChecked();
  envio.pasta = edtPastaBackups->text();
  envio.padrao = edtPadraoNome->text();
  envio.horario = edtHorario->time();
  envio.destino = cbDestino->currentData().toString();
  envio.compactar = ckCompactarEnvio->isChecked();
  envio.minutosTentativas = edtMinutosTentativas->value();
  envio.geracoes = edtGeracoes->value();
  envio.avisarSuporte = ckAvisarSuporte->isChecked();
  // Unlike the other pages, this one does not call a gravar method itself. SalvarEnvioAutomatico
  // receives the record, the program's own path, a scheduler from CriarAgendador and the settings
  // file.
  SalvarEnvioAutomatico(envio, FInstalacao.caminhoPrograma(), *CriarAgendador(), configuracao());
}
