/*
 * Runs the main FTP window against the local test FTP servers described by the fixture's ftp
 * member, each port giving different server behaviour. Each test lays out files in the server's
 * home folder and in the saved configuration, connects through the window, then clicks controls.
 * It then checks the log lines, the listed names, the bytes on the server's disk, and the boxes
 * and questions recorded by roteiro. The file paths in roteiro->arquivos and the yes/no answers in
 * roteiro->respostas are handed out, in queue order, to the pickers and questions each click
 * raises.
 */
#include "comum/zip_teste.h"
#include "tests/app/janela_ftp.h"

namespace {

TEST_F(JanelaFTP, ConectarCriaAPastaDoClienteEListaSeusArquivos) {
  // The client folder and a subfolder already exist, so connecting must enter them without
  // creating anything.
  QDir().mkpath(ftp.home + PastaDoCliente + QStringLiteral("/sub"));
  // 2500000 bytes / 1024000 gives the "2,441 MB" expected below, and the empty file gives "0,000
  // MB".
  QFile(arquivoLocal(QStringLiteral("x"), QByteArray(2500000, 'x')))
      .copy(naPastaCliente(QStringLiteral("QMRT_2024.7z")));
  QFile(arquivoLocal(QStringLiteral("vazio"), QByteArray()))
      .copy(naPastaCliente(QStringLiteral("vazio.fbk")));
  instalarCliente();
  configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaSimples, ftp.usuario, ftp.senhaUsuario);
  conectarExterno();

  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("FTP conectado com sucesso."));
  const QStringList log = linhasLog();
  for (const char* linha : {"Tentando conectar no endereço principal do FTP", "FTP Conectado",
                            "Acessando a Pasta: /", "Acesso realizado"})
    EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << linha;
  // The password must never be written to the log.
  EXPECT_FALSE(log.join(u'\n').contains(ftp.senhaUsuario));
  // Existing folders: one CWD enters the whole path, and nothing is made.
  const QStringList respostas = respostasCriandoPasta();
  EXPECT_EQ(respostas,
            QStringList({QStringLiteral("\"%1\" is the current directory.").arg(PastaDoCliente)}));
  // The subfolder is listed alongside the files.
  EXPECT_EQ(nomesListados(), QStringList({"QMRT_2024.7z", "sub", "vazio.fbk"}));
  EXPECT_EQ(celula(linhaDe(QStringLiteral("vazio.fbk")), 1), QStringLiteral("0,000 MB"));
  const int linha = linhaDe(QStringLiteral("QMRT_2024.7z"));
  EXPECT_EQ(celula(linha, 1), QStringLiteral("2,441 MB"));
  // The date column reads dd/mm/yyyy hh:mm:ss.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                  .match(celula(linha, 2))
                  .hasMatch());
  // With a client installed the window opens on TabSheet1; the corrupted-database test, which
  // skips instalarCliente, expects TabSheet2.
  EXPECT_EQ(controle<QTabWidget>("PageControl1")->currentWidget()->objectName(),
            QStringLiteral("TabSheet1"));
  for (const char* nome : {"btnViewFiles", "btnUpload", "btnEnviarEmail"})
    EXPECT_TRUE(controle(nome)->isEnabled()) << nome;
}

TEST_F(JanelaFTP, PastaCriadaDaRaizOuJaAberta) {
  conectarCliente();
  const QStringList respostas = respostasCriandoPasta();
  // Starting from the root, the connect is expected to create exactly four folders.
  EXPECT_EQ(contendo(respostas, QStringLiteral("directory created")), 4)
      << respostas.join(u'\n').toStdString();
  EXPECT_TRUE(QDir(ftp.home + PastaDoCliente).exists());

  // Starting inside the client folder, nothing is made.
  TArquivoIni(caminhoConfiguracao())
      .gravarTexto(QStringLiteral("FTP"), QStringLiteral("PASTA"), PastaDoCliente);
  // Only log lines written by the second connect are checked.
  const qsizetype antes = linhasLog().size();
  conectarExterno();
  EXPECT_FALSE(linhasLog().mid(antes).contains(QStringLiteral("Criando Pasta do Cliente")));
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("FTP conectado com sucesso."));
}

// The alternate attempt goes to the maker's alternate host, on its own port, with the maker's
// account over TLS, whatever server the user configured.
TEST_F(JanelaFTP, EnderecoPrincipalInacessivelUsaOAlternativoDoFabricante) {
  configurarFabricante(QStringLiteral("127.0.0.1:2121"),
                       QStringLiteral("localhost:%1").arg(ftp.portaExplicito), ftp.usuario,
                       ftp.senhaUsuario, ftp.certificadoCA);
  instalarCliente();
  // The user's address is the one this test expects to fail, and leitor is the account with fewer
  // rights.
  configurarExterno(QStringLiteral("127.0.0.2"), ftp.portaSimples, ftp.leitor, ftp.senhaLeitor);
  conectarExterno();
  const QStringList log = linhasLog();
  const qsizetype principal =
      log.indexOf(QStringLiteral("Tentando conectar no endereço principal do FTP"));
  ASSERT_GE(principal, 0);
  // The two lines after the attempt name the host and port that were tried.
  EXPECT_EQ(log.mid(principal + 1, 2),
            QStringList({"Host: 127.0.0.2", QStringLiteral("Porta: %1").arg(ftp.portaSimples)}));
  EXPECT_TRUE(log.contains(QStringLiteral("Tentando conectar no endereço alternativo do FTP")));
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("FTP conectado com sucesso."));
  // Made with the maker's account: the reader the user gave may not create folders.
  EXPECT_TRUE(QDir(ftp.home + PastaDoCliente).exists());
}

// The login works but the start folder does not: the session is left before the retry, which
// then really runs (on the maker's host, here a server of the same folder).
TEST_F(JanelaFTP, PastaInicialRecusadaTentaDeNovo) {
  configurarFabricante(QStringLiteral("127.0.0.1:2121"),
                       QStringLiteral("localhost:%1").arg(ftp.portaExplicito), ftp.usuario,
                       ftp.senhaUsuario, ftp.certificadoCA);
  instalarCliente();
  configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaSimples, ftp.usuario, ftp.senhaUsuario);
  TArquivoIni(caminhoConfiguracao())
      .gravarTexto(QStringLiteral("FTP"), QStringLiteral("PASTA"), QStringLiteral("/nao_existe"));
  conectarExterno();
  EXPECT_TRUE(
      linhasLog().contains(QStringLiteral("Tentando conectar no endereço alternativo do FTP")));
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("FTP conectado com sucesso."));
  EXPECT_TRUE(QDir(ftp.home + PastaDoCliente).exists());
}

TEST_F(JanelaFTP, FecharComSessaoAbertaNaoPerguntaNada) {
  conectarCliente();
  janela->close();
  // Lets queued events run, so any box raised while closing would be recorded.
  QTest::qWait(1);
  EXPECT_TRUE(roteiro->mensagens.empty());
  EXPECT_TRUE(roteiro->perguntas.empty());
}

TEST_F(JanelaFTP, EnderecoVazioNaoConecta) {
  conectarExterno();
  // With no address configured, exactly one box appears and no connection is attempted.
  ASSERT_EQ(roteiro->mensagens.size(), 1u);
  esperarMensagem(TTipoMensagem::Erro, QStringLiteral("FTP não configurado."));
  EXPECT_FALSE(controle("btnViewFiles")->isEnabled());
}

TEST_F(JanelaFTP, SenhaErradaTentaOAlternativoESoRegistraOErro) {
  configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaSimples, ftp.usuario,
                    QStringLiteral("errada"));
  conectarExterno();
  EXPECT_TRUE(roteiro->mensagens.empty());
  const QStringList log = linhasLog();
  // The alternate attempt is logged twice; the failure shows no box and leaves the list button
  // disabled.
  EXPECT_EQ(log.count(QStringLiteral("Tentando conectar no endereço alternativo do FTP")), 2);
  EXPECT_FALSE(controle("btnViewFiles")->isEnabled());
}

TEST_F(JanelaFTP, EnviarPerguntaAntesDeSubstituir) {
  conectarCliente();
  const QString backup = arquivoLocal(QStringLiteral("qmrt_backup.fbk"), QByteArray(300000, 'a'));
  // One queued path for each of the three upload clicks below.
  roteiro->arquivos = {backup, backup, backup};
  clicar("btnUpload");
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("Arquivo Enviado com Sucesso"));
  EXPECT_EQ(ler(naPastaCliente(QStringLiteral("qmrt_backup.fbk"))), ler(backup));
  EXPECT_TRUE(nomesListados().contains(QStringLiteral("qmrt_backup.fbk")));

  // Overwrites the local backup, so a replaced server copy can be told apart from the old 300000
  // bytes.
  arquivoLocal(QStringLiteral("qmrt_backup.fbk"), "novo");
  roteiro->mensagens.clear();
  // Declining the replace question leaves the server copy alone and shows no box.
  roteiro->respostas = {false};
  clicar("btnUpload");
  EXPECT_TRUE(roteiro->mensagens.empty());
  EXPECT_EQ(ler(naPastaCliente(QStringLiteral("qmrt_backup.fbk"))).size(), 300000);

  roteiro->respostas = {true};
  clicar("btnUpload");
  EXPECT_EQ(roteiro->perguntas.back(),
            QStringLiteral("Substituir: O Arquivo Já Existe no FTP. Deseja Substituir?"));
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("Arquivo Enviado com Sucesso"));
  EXPECT_EQ(ler(naPastaCliente(QStringLiteral("qmrt_backup.fbk"))), QByteArray("novo"));
  EXPECT_TRUE(controle("btnUpload")->isEnabled());
}

// "Compactar", once checked, sends a backup as a zip of the same name holding it; a zip goes as
// it is, and with the box clear again the backup goes as it is too.
TEST_F(JanelaFTP, CompactarEnviaUmZipDeMesmoNomeComOBackupDentro) {
  conectarCliente();
  auto* compactar = controle<QAbstractButton>("cbCompactar");
  EXPECT_TRUE(compactar->isEnabled());
  compactar->setChecked(true);
  const QByteArray dados = QByteArray(200000, 'b') + "fim";
  const QString backup = arquivoLocal(QStringLiteral("qmrt_backup.fbk"), dados);
  roteiro->arquivos = {backup};
  clicar("btnUpload");
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("Arquivo Enviado com Sucesso"));
  // The zip takes the backup's name with a .zip extension, and its single entry is the backup,
  // byte for byte.
  const QByteArray zip = ler(naPastaCliente(QStringLiteral("qmrt_backup.zip")));
  EXPECT_EQ(EntradasZip(zip),
            (QMap<QString, QByteArray>{{QStringLiteral("qmrt_backup.fbk"), dados}}));
  // Only the zip reaches the server, never the bare .fbk.
  EXPECT_EQ(nomesListados(), QStringList({QStringLiteral("qmrt_backup.zip")}));

  roteiro->arquivos = {arquivoLocal(QStringLiteral("qmrt_pronto.zip"), zip)};
  clicar("btnUpload");
  // A file that is already a zip is sent unchanged.
  EXPECT_EQ(ler(naPastaCliente(QStringLiteral("qmrt_pronto.zip"))), zip);

  compactar->setChecked(false);
  roteiro->arquivos = {backup};
  clicar("btnUpload");
  EXPECT_EQ(ler(naPastaCliente(QStringLiteral("qmrt_backup.fbk"))), dados);
}

TEST_F(JanelaFTP, EnviarRecusaNomeSemCodigoDeProduto) {
  conectarCliente();
  // backup.fbk lacks the product code, whereas every accepted name in these tests starts with
  // qmrt.
  roteiro->arquivos = {arquivoLocal(QStringLiteral("backup.fbk"), "x")};
  clicar("btnUpload");
  esperarMensagem(TTipoMensagem::Erro, QStringLiteral("Nome do arquivo inválido!"));
  EXPECT_FALSE(QFile::exists(naPastaCliente(QStringLiteral("backup.fbk"))));
}

TEST_F(JanelaFTP, BaixarSubstituiSoComConsentimento) {
  conectarCliente();
  QFile(arquivoLocal(QStringLiteral("remoto"), "conteudo remoto"))
      .copy(naPastaCliente(QStringLiteral("zev.fbk")));
  // The refresh makes the file copied straight to disk appear in the list.
  clicar("btnRefresh");
  const QString destino = arquivoLocal(QStringLiteral("baixado.fbk"), "local");

  selecionar(QStringLiteral("zev.fbk"));
  roteiro->arquivos = {destino};
  // The first download declines the replace, so the local file keeps "local" and no box appears.
  roteiro->respostas = {false};
  clicar("btnDownloadSelected");
  EXPECT_EQ(ler(destino), QByteArray("local"));
  EXPECT_TRUE(roteiro->mensagens.empty());
  EXPECT_TRUE(controle("btnRefresh")->isEnabled());

  roteiro->arquivos = {destino};
  roteiro->respostas = {true};
  clicar("btnDownloadSelected");
  EXPECT_EQ(
      roteiro->perguntas.back(),
      QStringLiteral("Substituir Arquivo Local: Deseja Substituir o Arquivo %1 ?").arg(destino));
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("Arquivo Baixado com Sucesso"));
  EXPECT_EQ(ler(destino), QByteArray("conteudo remoto"));
}

TEST_F(JanelaFTP, BaixarArquivoRemovidoDesdeAListagem) {
  conectarCliente();
  QFile(arquivoLocal(QStringLiteral("r"), "r")).copy(naPastaCliente(QStringLiteral("kol.fbk")));
  clicar("btnRefresh");
  // The file is deleted after it was listed, so the list is out of date when the download starts.
  QFile::remove(naPastaCliente(QStringLiteral("kol.fbk")));
  selecionar(QStringLiteral("kol.fbk"));
  roteiro->arquivos = {local.filePath(QStringLiteral("kol.fbk"))};
  clicar("btnDownloadSelected");
  esperarMensagem(TTipoMensagem::Erro, QStringLiteral("Arquivo Não Encontrado no FTP"));
  EXPECT_EQ(roteiro->mensagens.back().titulo, QStringLiteral("Erro"));
  // The failure refreshes the list, which is now empty, and no local file is created.
  EXPECT_TRUE(nomesListados().isEmpty());
  EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("kol.fbk"))));
}

TEST_F(JanelaFTP, ExcluirSoTiraALinhaQuandoOServidorConfirma) {
  QDir().mkpath(ftp.home + PastaDoCliente);
  QFile(arquivoLocal(QStringLiteral("a"), "a")).copy(naPastaCliente(QStringLiteral("a.fbk")));
  instalarCliente();
  // leitor cannot delete, so the server refuses and the row must stay.
  configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaSimples, ftp.leitor, ftp.senhaLeitor);
  conectarExterno();
  roteiro->mensagens.clear();
  selecionar(QStringLiteral("a.fbk"));
  roteiro->respostas = {true};
  clicar("btnDelete");
  ASSERT_FALSE(roteiro->mensagens.empty());
  EXPECT_EQ(roteiro->mensagens.back().titulo, QStringLiteral("Erro"));
  EXPECT_TRUE(roteiro->mensagens.back().texto.startsWith(
      QStringLiteral("Não foi possível excluir o arquivo a.fbk: ")));
  EXPECT_EQ(nomesListados(), QStringList({"a.fbk"}));

  // Reconnecting as usuario, who may delete, removes both the row and the file.
  configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaSimples, ftp.usuario, ftp.senhaUsuario);
  conectarExterno();
  selecionar(QStringLiteral("a.fbk"));
  roteiro->respostas = {true};
  clicar("btnDelete");
  EXPECT_TRUE(nomesListados().isEmpty());
  EXPECT_FALSE(QFile::exists(naPastaCliente(QStringLiteral("a.fbk"))));
}

TEST_F(JanelaFTP, PastaRecusadaPorPermissaoDesconecta) {
  instalarCliente();
  // leitor cannot create the client folder, so refreshing the folder fails and the session is
  // dropped.
  configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaSimples, ftp.leitor, ftp.senhaLeitor);
  conectarExterno();
  esperarMensagemComecando(TTipoMensagem::Erro,
                           QStringLiteral("Erro ao atualizar a pasta. FTP desconectado\n"));
  // The server's own reason follows.
  EXPECT_TRUE(roteiro->mensagens.back().texto.contains(QStringLiteral("Not enough privileges")))
      << roteiro->mensagens.back().texto.toStdString();
  EXPECT_TRUE(controle("btnUpload")->isEnabled());
  // Not even the first level of the client path was made.
  EXPECT_FALSE(QDir(ftp.home + QStringLiteral("/cidades")).exists());
}

TEST_F(JanelaFTP, ConexaoCaidaAoAtualizar) {
  instalarCliente();
  configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaOciosa, ftp.usuario, ftp.senhaUsuario);
  conectarExterno();
  roteiro->mensagens.clear();
  // Waits long enough for the connection on portaOciosa to drop before the refresh.
  QThread::msleep(1500);
  clicar("btnRefresh");
  esperarMensagemComecando(TTipoMensagem::Erro,
                           QStringLiteral("Erro ao atualizar a pasta. FTP desconectado\n"));
  clicar("btnRefresh");
  // Each refresh after the drop raises its own box, so two refreshes give two boxes.
  EXPECT_EQ(roteiro->mensagens.size(), 2u);
}

TEST_F(JanelaFTP, BaseCorrompidaEnviaComNomeUnicoEBaixaPeloNome) {
  // Without instalarCliente the window works in corrupted-database mode.
  configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaSimples, ftp.usuario, ftp.senhaUsuario);
  conectarExterno();
  EXPECT_EQ(controle<QTabWidget>("PageControl1")->currentWidget()->objectName(),
            QStringLiteral("TabSheet2"));
  EXPECT_FALSE(QDir(ftp.home + QStringLiteral("/cidades")).exists());

  const QString backup = arquivoLocal(QStringLiteral("qmrt.fbk"), "base corrompida");
  // Both uploads of the same local file are stored under different unique names.
  roteiro->arquivos = {backup, backup};
  clicar("btnUpload");
  clicar("btnUpload");
  const QStringList enviados =
      QDir(ftp.home + QStringLiteral("/cidades/_corrompida")).entryList(QDir::Files);
  ASSERT_EQ(enviados.size(), 2) << enviados.join(u' ').toStdString();
  const QString nome = controle<QLineEdit>("edtUploadUniqueName")->text();
  EXPECT_TRUE(enviados.contains(nome));
  EXPECT_TRUE(nome.endsWith(QStringLiteral("_qmrt.fbk")));
  // The unique name is copied into the download field, so btnDownloadFinal fetches that same file.
  EXPECT_EQ(controle<QLineEdit>("edtNomeArquivo")->text(), nome);
  EXPECT_EQ(controle<QTabWidget>("PageControl1")->currentWidget()->objectName(),
            QStringLiteral("TabSheet3"));
  EXPECT_TRUE(controle("btnEnviarEmail")->isEnabled());

  const QString destino = local.filePath(QStringLiteral("devolvido.fbk"));
  roteiro->arquivos = {destino};
  clicar("btnDownloadFinal");
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("Arquivo Baixado com Sucesso"));
  EXPECT_EQ(ler(destino), QByteArray("base corrompida"));
}

TEST_F(JanelaFTP, ArquivoSoltoNaJanela) {
  const QString backup = arquivoLocal(QStringLiteral("qmrt_bkp.7z"), "x");
  // Dropping a file before any connection only raises an error box.
  soltar({backup});
  esperarMensagem(TTipoMensagem::Erro,
                  QStringLiteral("Conecte ao FTP/Cloud para enviar o arquivo!"));

  conectarCliente();
  // Two files at once, or the .rar extension, are refused before anything is sent.
  soltar({backup, backup});
  esperarMensagem(TTipoMensagem::Erro, QStringLiteral("Apenas Um Arquivo Pode ser Enviado"));
  soltar({arquivoLocal(QStringLiteral("qmrt.rar"), "x")});
  esperarMensagem(TTipoMensagem::Erro, QStringLiteral("Extensão do arquivo inválida!"));

  roteiro->mensagens.clear();
  const QString fbk = arquivoLocal(QStringLiteral("qmrt_solto.fbk"), "solto");
  // A valid single .fbk is uploaded straight away, with no question or box.
  soltar({fbk});
  EXPECT_TRUE(roteiro->mensagens.empty());
  EXPECT_EQ(ler(naPastaCliente(QStringLiteral("qmrt_solto.fbk"))), QByteArray("solto"));
  EXPECT_TRUE(nomesListados().contains(QStringLiteral("qmrt_solto.fbk")));
}

TEST_F(JanelaFTP, CertificadoDesconhecidoPerguntaUmaVezEGuardaAChave) {
  instalarCliente();
  configurarExterno(QStringLiteral("ftps://127.0.0.1"), ftp.portaExplicito, ftp.usuario,
                    ftp.senhaUsuario);
  roteiro->respostas = {true};
  conectarExterno();
  ASSERT_EQ(roteiro->perguntas.size(), 1u);
  // The single question shows the certificate's fingerprint, and saying yes stores the public key
  // under FTP/CHAVETLS.
  EXPECT_TRUE(roteiro->perguntas.front().contains(ftp.impressaoDigital));
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("FTP conectado com sucesso."));
  EXPECT_EQ(TArquivoIni(caminhoConfiguracao())
                .lerTexto(QStringLiteral("FTP"), QStringLiteral("CHAVETLS")),
            ftp.chavePublica);

  conectarExterno();
  // With the key stored, the second connect asks nothing.
  EXPECT_EQ(roteiro->perguntas.size(), 1u);
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("FTP conectado com sucesso."));
}

}  // namespace
