/*
 * Tests the configuration pages of the main window. Each menu action opens its tab and fills the
 * fields from the configuration file, or from defaults when the file has no value. Save buttons
 * write their section in CRLF form and keep the other sections; refused input gives one warning
 * and writes nothing. A second fixture covers the automatic-upload page, whose save also adds or
 * removes a crontab line through the test scheduling tools. A plain test covers
 * AvisoEnvioAutomatico, and three more cover the last-upload label and the warning shown at start.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include "comum/agendador_teste.h"
#include "comum/arquivos_teste.h"
#include "controller/envio_automatico.h"
#include "tests/app/janela_teste.h"

namespace {

// Helpers that reach widgets by object name and read or write the file at caminhoConfiguracao
// directly, so tests can set up or inspect the bytes on disk.
class PaginasConfiguracao : public JanelaTeste {
 protected:
  // Opening the page that is already active keeps unsaved edits, as the last test of this group
  // shows.
  void abrir(const char* item) { acionar(item); }
  QString paginaAtiva() {
    return controle<QTabWidget>("PageControl1")->currentWidget()->objectName();
  }
  QString texto(const char* campo) { return controle<QLineEdit>(campo)->text(); }
  void digitar(const char* campo, const QString& valor) {
    controle<QLineEdit>(campo)->setText(valor);
  }
  // A real mouse click via QTest, so the button reacts as it would to a user.
  void clicar(const char* botao) {
    QTest::mouseClick(controle<QPushButton>(botao), Qt::LeftButton);
  }

  void gravarArquivo(const QByteArray& conteudo) {
    QFile arquivo(caminhoConfiguracao());
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
  }
  // Returns an empty array when the file cannot be opened.
  QByteArray lerArquivo() {
    QFile arquivo(caminhoConfiguracao());
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
  }
};

// With no file the FTP page shows port 0 and folder "/", and hides the password. The cloud page
// offers three drives, starting at Dropbox, with callback port 8888. Leaving through BitBtn4 must
// not create the file.
TEST_F(PaginasConfiguracao, SemArquivoAsPaginasMostramOsPadroes) {
  abrir("mmConfigFTPExterno");
  EXPECT_EQ(paginaAtiva(), QStringLiteral("tsFTPExterno"));
  EXPECT_EQ(texto("edtFTPServidor"), QString());
  EXPECT_EQ(texto("edtFTPPorta"), QStringLiteral("0"));
  EXPECT_EQ(texto("edtFTPUsuario"), QString());
  EXPECT_EQ(texto("edtFTPSenha"), QString());
  EXPECT_EQ(texto("edtFTPPasta"), QStringLiteral("/"));
  EXPECT_FALSE(controle<QCheckBox>("ckPassiveMode")->isChecked());
  EXPECT_EQ(controle<QLineEdit>("edtFTPSenha")->echoMode(), QLineEdit::Password);

  abrir("mmConfigCloud");
  EXPECT_EQ(controle<QComboBox>("cbTipoCloud")->currentText(), QStringLiteral("Dropbox"));
  EXPECT_EQ(controle<QComboBox>("cbTipoCloud")->count(), 3);
  EXPECT_EQ(texto("edtAPIKey"), QString());
  EXPECT_EQ(controle<QSpinBox>("edtPortaCallBack")->value(), 8888);

  abrir("mmOutrasOpcoes");
  EXPECT_EQ(texto("edtExtensao"), QString());
  clicar("BitBtn4");
  EXPECT_EQ(paginaAtiva(), QStringLiteral("tsNenhum"));
  EXPECT_FALSE(QFile::exists(caminhoConfiguracao()));
}

// Traced cases: an empty port or "0" is saved as 21, and an empty folder is saved as "/". So {"0",
// "/backup"} gives PORTA=21 and PASTA=/backup, and {"2121", ""} gives PORTA=2121 and PASTA=/.
TEST_F(PaginasConfiguracao, SalvarFTPGravaPortaEPastaNormalizadas) {
  struct Caso {
    QString porta, pasta;
    QByteArray portaGravada, pastaGravada;
  };
  const Caso casos[] = {{"", "", "PORTA=21", "PASTA=/"},
                        {"0", "/backup", "PORTA=21", "PASTA=/backup"},
                        {"2121", "", "PORTA=2121", "PASTA=/"}};
  for (const Caso& caso : casos) {
    abrir("mmConfigFTPExterno");
    digitar("edtFTPServidor", QStringLiteral("ftps://ftp.prefeitura.sp.gov.br"));
    digitar("edtFTPPorta", caso.porta);
    digitar("edtFTPUsuario", QStringLiteral("joão"));
    digitar("edtFTPSenha", QStringLiteral("s3nh@"));
    digitar("edtFTPPasta", caso.pasta);
    controle<QCheckBox>("ckPassiveMode")->setChecked(true);
    clicar("btnSalvar");
    EXPECT_EQ(paginaAtiva(), QStringLiteral("tsNenhum"));
    const QByteArray conteudo = lerArquivo();
    EXPECT_TRUE(conteudo.contains(caso.portaGravada + "\r\n")) << conteudo.toStdString();
    EXPECT_TRUE(conteudo.contains(caso.pastaGravada + "\r\n")) << conteudo.toStdString();
    // The FTP section heads the file, with URL right after the header.
    EXPECT_TRUE(conteudo.startsWith("[FTP]\r\nURL=ftps://ftp.prefeitura.sp.gov.br\r\n"));
    // The user name is saved as UTF-8 (ã is two bytes), and a checked passive box is saved as 1.
    EXPECT_TRUE(conteudo.contains("USUARIO=jo\xc3\xa3o\r\nSENHA=s3nh@\r\nMODOPASSIVO=1\r\n"));
    // Masking out the owner's and user's read and write bits must leave nothing, so the saved file
    // grants no other permission.
    EXPECT_EQ(QFile::permissions(caminhoConfiguracao()) &
                  ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              QFile::Permissions());
  }
}

// 99999999999 is beyond any port number. There must be one Atenção warning naming Porta, the page
// must stay open, and the old file must stay byte for byte.
TEST_F(PaginasConfiguracao, PortaInvalidaAvisaENaoGravaNada) {
  gravarArquivo("[FTP]\r\nURL=antigo\r\nPORTA=21\r\n");
  abrir("mmConfigFTPExterno");
  digitar("edtFTPServidor", QStringLiteral("novo"));
  controle<QLineEdit>("edtFTPPorta")->setText(QStringLiteral("99999999999"));
  clicar("btnSalvar");

  ASSERT_EQ(roteiro->mensagens.size(), 1u);
  EXPECT_EQ(roteiro->mensagens[0].titulo, QStringLiteral("Atenção"));
  EXPECT_TRUE(roteiro->mensagens[0].texto.contains(QStringLiteral("Porta")));
  EXPECT_EQ(paginaAtiva(), QStringLiteral("tsFTPExterno"));
  EXPECT_EQ(lerArquivo(), QByteArray("[FTP]\r\nURL=antigo\r\nPORTA=21\r\n"));
}

// A comment line and two other sections must survive unchanged at the start, with the new FTP
// section appended right after them.
TEST_F(PaginasConfiguracao, SalvarUmaPaginaPreservaAsOutrasSecoes) {
  const QByteArray outras =
      "; configurado pelo suporte\r\n[OUTRAS]\r\nEXTENSAO=gbk\r\n\r\n[CLOUD]\r\nTIPO=1\r\n";
  gravarArquivo(outras);
  abrir("mmConfigFTPExterno");
  digitar("edtFTPServidor", QStringLiteral("ftp.exemplo"));
  clicar("btnSalvar");
  const QByteArray conteudo = lerArquivo();
  EXPECT_TRUE(conteudo.startsWith(outras)) << conteudo.toStdString();
  EXPECT_TRUE(conteudo.mid(outras.size()).startsWith("[FTP]\r\nURL=ftp.exemplo\r\n"));
}

// Section and key names match regardless of case ([ftp], url, Porta). MODOPASSIVO=2 ticks the box
// while "yes" does not, and an empty PASTA stays empty instead of becoming "/". TIPO=2 selects
// OneDrive, matching TIPO=1 as Google Drive and the Dropbox default.
TEST_F(PaginasConfiguracao, LeituraSegueAsRegrasDoArquivo) {
  gravarArquivo(
      "[ftp]\r\nurl=ftp.cliente\r\nPorta=2121\r\nMODOPASSIVO=2\r\nPASTA=\r\n"
      "[CLOUD]\r\nTIPO=2\r\nAPIKEY=chave\r\nAPISECRET=segredo\r\nPORTACLOUD=0x22B8\r\n"
      "[OUTRAS]\r\nEXTENSAO=gbk\r\n");
  abrir("mmConfigFTPExterno");
  EXPECT_EQ(texto("edtFTPServidor"), QStringLiteral("ftp.cliente"));
  EXPECT_EQ(texto("edtFTPPorta"), QStringLiteral("2121"));
  EXPECT_EQ(texto("edtFTPPasta"), QString());
  EXPECT_TRUE(controle<QCheckBox>("ckPassiveMode")->isChecked());
  abrir("mmConfigCloud");
  EXPECT_EQ(controle<QComboBox>("cbTipoCloud")->currentText(), QStringLiteral("OneDrive"));
  EXPECT_EQ(texto("edtAPIKey"), QStringLiteral("chave"));
  EXPECT_EQ(texto("edtAPISecret"), QStringLiteral("segredo"));
  EXPECT_EQ(controle<QSpinBox>("edtPortaCallBack")->value(), 8888);
  abrir("mmOutrasOpcoes");
  EXPECT_EQ(texto("edtExtensao"), QStringLiteral("gbk"));

  gravarArquivo("[FTP]\r\nMODOPASSIVO=yes\r\n");
  abrir("mmConfigFTPExterno");
  EXPECT_FALSE(controle<QCheckBox>("ckPassiveMode")->isChecked());
}

// Moving from Google Drive to OneDrive clears the key and secret on screen. Leaving through
// BitBtn2 leaves the file unchanged, and reopening shows the saved drive, secret and port 9000
// again.
TEST_F(PaginasConfiguracao, TrocarDeDriveLimpaChaveESegredoSemGravar) {
  gravarArquivo("[CLOUD]\r\nTIPO=1\r\nAPIKEY=chave\r\nAPISECRET=segredo\r\nPORTACLOUD=9000\r\n");
  const QByteArray antes = lerArquivo();
  abrir("mmConfigCloud");
  auto* tipos = controle<QComboBox>("cbTipoCloud");
  EXPECT_EQ(tipos->currentText(), QStringLiteral("Google Drive"));
  EXPECT_EQ(texto("edtAPIKey"), QStringLiteral("chave"));

  tipos->setFocus();
  QTest::keyClick(tipos, Qt::Key_Down);
  EXPECT_EQ(tipos->currentText(), QStringLiteral("OneDrive"));
  EXPECT_EQ(texto("edtAPIKey"), QString());
  EXPECT_EQ(texto("edtAPISecret"), QString());
  clicar("BitBtn2");
  EXPECT_EQ(lerArquivo(), antes);

  abrir("mmConfigCloud");
  EXPECT_EQ(tipos->currentText(), QStringLiteral("Google Drive"));
  EXPECT_EQ(texto("edtAPISecret"), QStringLiteral("segredo"));
  EXPECT_EQ(controle<QSpinBox>("edtPortaCallBack")->value(), 9000);
}

// With TIPO=7 no drive is selected (index -1). Saving then rewrites the whole CLOUD section with
// TIPO=0, an empty key and secret, and port 8888.
TEST_F(PaginasConfiguracao, DriveForaDaFaixaFicaSemSelecaoESalvaZero) {
  gravarArquivo("[CLOUD]\r\nTIPO=7\r\n");
  abrir("mmConfigCloud");
  EXPECT_EQ(controle<QComboBox>("cbTipoCloud")->currentIndex(), -1);
  clicar("BitBtn1");
  EXPECT_EQ(paginaAtiva(), QStringLiteral("tsNenhum"));
  EXPECT_EQ(lerArquivo(),
            QByteArray("[CLOUD]\r\nTIPO=0\r\nAPIKEY=\r\nAPISECRET=\r\nPORTACLOUD=8888\r\n"));
}

TEST_F(PaginasConfiguracao, SalvarOutrasOpcoes) {
  abrir("mmOutrasOpcoes");
  digitar("edtExtensao", QStringLiteral("gbk"));
  clicar("BitBtn3");
  EXPECT_EQ(lerArquivo(), QByteArray("[OUTRAS]\r\nEXTENSAO=gbk\r\n"));
}

// Edits survive re-triggering the active page, but leaving for another page and coming back
// reloads the saved value.
TEST_F(PaginasConfiguracao, EdicaoNaoSalvaSePerdeAoSairDaPagina) {
  gravarArquivo("[OUTRAS]\r\nEXTENSAO=gbk\r\n");
  abrir("mmOutrasOpcoes");
  digitar("edtExtensao", QStringLiteral("bak"));
  abrir("mmOutrasOpcoes");  // the page already active: nothing changes
  EXPECT_EQ(texto("edtExtensao"), QStringLiteral("bak"));
  abrir("mmConfigFTPExterno");
  abrir("mmOutrasOpcoes");
  EXPECT_EQ(texto("edtExtensao"), QStringLiteral("gbk"));
}

}  // namespace

namespace {

// preencher always sets 22:15, FTP Externo and compression on, so the tests vary only the switch,
// the folder and the pattern.
class PaginaEnvioAutomatico : public PaginasConfiguracao {
 protected:
  void preencher(bool ativo, const QString& pasta, const QString& padrao) {
    abrir("mmEnvioAutomatico");
    controle<QCheckBox>("ckEnvioAtivo")->setChecked(ativo);
    digitar("edtPastaBackups", pasta);
    digitar("edtPadraoNome", padrao);
    controle<QTimeEdit>("edtHorario")->setTime(QTime(22, 15));
    controle<QComboBox>("cbDestino")->setCurrentText(QStringLiteral("FTP Externo"));
    controle<QCheckBox>("ckCompactarEnvio")->setChecked(true);
  }
  // Only the crontab lines naming enviar-automatico, so other lines of the table, such as MAILTO,
  // are ignored.
  QStringList linhasDoPrograma() const {
    return ferramentas.tabela().filter(QStringLiteral("enviar-automatico"));
  }

  // This machine has no user service manager: the crontab form, on the stand-in.
  TFerramentasAgendamento ferramentas{false};
  // A real, existing folder, so the folder check accepts it.
  QTemporaryDir backups;
};

// The defaults come first. The table is then seeded with a MAILTO line to prove that saving and
// removing the job leave other lines alone.
TEST_F(PaginaEnvioAutomatico, SalvarLigadoAgendaEDesligadoRemove) {
  abrir("mmEnvioAutomatico");
  EXPECT_EQ(paginaAtiva(), QStringLiteral("tsEnvioAutomatico"));
  EXPECT_FALSE(controle<QCheckBox>("ckEnvioAtivo")->isChecked());
  EXPECT_EQ(texto("edtPadraoNome"), QStringLiteral("*.fbk"));
  EXPECT_EQ(controle<QTimeEdit>("edtHorario")->time(), QTime(23, 0));
  EXPECT_EQ(controle<QComboBox>("cbDestino")->currentText(), QStringLiteral("FTP Tamaskel"));
  EXPECT_FALSE(controle<QCheckBox>("ckCompactarEnvio")->isChecked());
  EXPECT_EQ(controle<QLabel>("lblUltimoEnvio")->text(), QStringLiteral("Último envio: nenhum"));

  ferramentas.gravarTabela({QStringLiteral("MAILTO=suporte@exemplo")});
  preencher(true, backups.path(), QStringLiteral("qmrt*.fbk"));
  clicar("btnSalvarEnvio");
  EXPECT_EQ(paginaAtiva(), QStringLiteral("tsNenhum"));
  const QStringList linhas = linhasDoPrograma();
  ASSERT_EQ(linhas.size(), 1) << ferramentas.tabela().join(u'\n').toStdString();
  // Cron fields begin with the minute, so 22:15 becomes "15 22 * * *", run daily.
  EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("15 22 * * * ")));
  EXPECT_TRUE(ComandoDaLinhaCron(linhas[0]).contains(QCoreApplication::applicationFilePath()));
  const TEnvioAutomatico salvo = FInstalacao.configuracao().lerEnvioAutomatico();
  EXPECT_TRUE(salvo.ativo);
  EXPECT_EQ(salvo.pasta, backups.path());
  EXPECT_EQ(salvo.padrao, QStringLiteral("qmrt*.fbk"));
  EXPECT_EQ(salvo.horario, QTime(22, 15));
  // The destination is stored as "externo", not as the combo text.
  EXPECT_EQ(salvo.destino, QStringLiteral("externo"));
  EXPECT_TRUE(salvo.compactar);

  abrir("mmEnvioAutomatico");
  EXPECT_TRUE(controle<QCheckBox>("ckEnvioAtivo")->isChecked());
  EXPECT_EQ(controle<QComboBox>("cbDestino")->currentText(), QStringLiteral("FTP Externo"));
  EXPECT_TRUE(controle<QCheckBox>("ckCompactarEnvio")->isChecked());
  // Turning the switch off and saving removes the job line, leaves MAILTO as the only line, and
  // saves ativo as false.
  controle<QCheckBox>("ckEnvioAtivo")->setChecked(false);
  clicar("btnSalvarEnvio");
  EXPECT_TRUE(linhasDoPrograma().isEmpty());
  EXPECT_EQ(ferramentas.tabela(), QStringList{QStringLiteral("MAILTO=suporte@exemplo")});
  EXPECT_FALSE(FInstalacao.configuracao().lerEnvioAutomatico().ativo);
}

// The folder and the pattern are the user's text: refused ones write nothing and make no job.
TEST_F(PaginaEnvioAutomatico, ValorRecusadoAvisaSemAgendarNemGravar) {
  struct TCaso {
    QString pasta, padrao, campo;
  };
  // Cases: a missing folder, an empty folder, a pattern that climbs with "../" and an empty
  // pattern. The first two must name Pasta and the last two Padrão.
  const TCaso casos[] = {
      {backups.filePath(QStringLiteral("nao_existe")), QStringLiteral("*.fbk"),
       QStringLiteral("Pasta")},
      {QString(), QStringLiteral("*.fbk"), QStringLiteral("Pasta")},
      {backups.path(), QStringLiteral("../*.fbk"), QStringLiteral("Padrão")},
      {backups.path(), QString(), QStringLiteral("Padrão")},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.padrao.toStdString());
    // Cleared for each case, so the single-message check counts only this case.
    roteiro->mensagens.clear();
    preencher(true, caso.pasta, caso.padrao);
    clicar("btnSalvarEnvio");
    ASSERT_EQ(roteiro->mensagens.size(), 1u);
    EXPECT_EQ(roteiro->mensagens[0].titulo, QStringLiteral("Atenção"));
    EXPECT_TRUE(roteiro->mensagens[0].texto.contains(caso.campo))
        << roteiro->mensagens[0].texto.toStdString();
    EXPECT_EQ(paginaAtiva(), QStringLiteral("tsEnvioAutomatico"));
    // No earlier save happens in this test, so any file on disk would come from a refused save.
    EXPECT_FALSE(QFile::exists(caminhoConfiguracao()));
    EXPECT_TRUE(ferramentas.chamadas(QStringLiteral("crontab")).isEmpty());
  }
}

// The label must show the recorded time in the locale's short form, the file name, the size of
// 851,900 bytes in the traditional unit with one decimal, and the result text.
TEST_F(PaginaEnvioAutomatico, MostraOUltimoEnvioRegistrado) {
  const QString backup = backups.filePath(QStringLiteral("qmrt_backup.fbk"));
  GravarArquivo(backup, QByteArray(851'900, 'b'));
  const TUltimoEnvio registrado =
      RegistrarUltimoEnvio(FInstalacao.configuracao(), backup, QStringLiteral("conferido"));
  abrir("mmEnvioAutomatico");
  const QString rotulo = controle<QLabel>("lblUltimoEnvio")->text();
  const QLocale local;
  for (const QString& parte :
       {local.toString(registrado.momento, QLocale::ShortFormat), QStringLiteral("qmrt_backup.fbk"),
        local.formattedDataSize(851'900, 1, QLocale::DataSizeTraditionalFormat),
        QStringLiteral("conferido")})
    EXPECT_TRUE(rotulo.contains(parte)) << rotulo.toStdString() << " / " << parte.toStdString();
}

// At start the window tells of a nightly upload that is on and whose last run failed, or that has
// not run for two days; of nothing else.
TEST(AvisoEnvioAutomatico, SoFalhaOuDiasSemRodar) {
  // One instant is used for every case, so the ages below are exact offsets from the instant
  // AvisoEnvioAutomatico is given.
  const QDateTime agora = QDateTime::currentDateTime();
  TEnvioAutomatico ligado;
  ligado.ativo = true;
  const TUltimoEnvio conferido{agora.addSecs(-3600),        QStringLiteral("qmrt.fbk"), 10,
                               QStringLiteral("conferido"), QStringLiteral("h"),        {}};
  TUltimoEnvio falhou = conferido;
  falhou.resultado = QStringLiteral("Login incorrect.");
  TUltimoEnvio antigo = conferido;
  antigo.momento = agora.addDays(-3);
  // momento is three days old, but execucao is ten minutes old. That case expects no warning,
  // while antigo, with no execucao, warns, so a recent execucao overrides the age of momento.
  TUltimoEnvio antigoJaNoDestino = antigo;
  antigoJaNoDestino.execucao = agora.addSecs(-600);
  struct TCaso {
    const char* caso;
    bool ativo;
    TUltimoEnvio ultimo;
    const char* trecho;  // empty: no warning
  };
  const TCaso casos[] = {
      {"desligado", false, falhou, ""},
      {"nenhum registro", true, TUltimoEnvio{}, ""},
      {"conferido há uma hora", true, conferido, ""},
      {"falhou", true, falhou, "falhou: Login incorrect."},
      {"três dias sem rodar", true, antigo, "não roda desde"},
      {"rodou há pouco, arquivo já no destino", true, antigoJaNoDestino, ""},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.caso);
    // The same settings object is reused; only ativo changes between cases.
    ligado.ativo = caso.ativo;
    const QString aviso = AvisoEnvioAutomatico(ligado, caso.ultimo, agora);
    // An empty trecho expects no warning at all. Otherwise the warning must contain trecho; the
    // contains check on "" always passes.
    EXPECT_EQ(aviso.isEmpty(), *caso.trecho == '\0') << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QString::fromUtf8(caso.trecho))) << aviso.toStdString();
  }
}

// A window opened after a failed nightly run says so in the status log and in a box.
TEST_F(PaginaEnvioAutomatico, JanelaAvisaDaFalhaAoAbrir) {
  // Saving first turns the upload on, so the recorded failure counts when the new window starts.
  preencher(true, backups.path(), QStringLiteral("qmrt*.fbk"));
  clicar("btnSalvarEnvio");
  const QString backup = backups.filePath(QStringLiteral("qmrt_backup.fbk"));
  GravarArquivo(backup, "b");
  RegistrarUltimoEnvio(FInstalacao.configuracao(), backup,
                       QStringLiteral("O servidor recusou o login."));
  abrirJanela();
  // The warning arrives after the window opens, so the test waits for it instead of checking at
  // once.
  ASSERT_TRUE(esperarAte([this] { return !roteiro->mensagens.empty(); }));
  EXPECT_EQ(roteiro->mensagens[0].titulo, QStringLiteral("Atenção"));
  EXPECT_TRUE(roteiro->mensagens[0].texto.contains(QStringLiteral("falhou: O servidor recusou")))
      << roteiro->mensagens[0].texto.toStdString();
  EXPECT_TRUE(linhasLog().join(u'\n').contains(QStringLiteral("O servidor recusou o login.")));
}

// The record's result comes from servers and error texts: shown as written, never as markup.
TEST_F(PaginaEnvioAutomatico, UltimoEnvioEmTextoSimples) {
  const QString backup = backups.filePath(QStringLiteral("qmrt_backup.fbk"));
  GravarArquivo(backup, "b");
  const QString resultado = QStringLiteral("<b>recusado</b> <img src=\"x\">");
  RegistrarUltimoEnvio(FInstalacao.configuracao(), backup, resultado);
  abrir("mmEnvioAutomatico");
  auto* rotulo = controle<QLabel>("lblUltimoEnvio");
  // Selecting the whole label and reading selectedText gives the text as rendered. With rich text
  // the tags would be gone, so ending with the raw string shows the label kept it as plain text.
  rotulo->setSelection(0, static_cast<int>(rotulo->text().size()));
  EXPECT_TRUE(rotulo->selectedText().endsWith(resultado)) << rotulo->selectedText().toStdString();
}

}  // namespace
