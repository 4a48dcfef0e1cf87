/*
 * A gtest fixture on JanelaTeste that runs the main window against a local Firebird test server
 * and loopback FTP servers, with a temporary folder for local files. SetUp sets the Brazilian
 * Portuguese locale, prepares the deployment beside the test program and clears the FTP home's
 * "cidades" folder, and only then lets the base open the window. TearDown closes the window before
 * restoring the C locale. The helpers install the accounting client, write FTP settings and drive
 * the window's actions, then read back its log, its file list, its scripted messages and files on
 * disk.
 */
#pragma once

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include "comum/firebird_teste.h"
#include "comum/ftp_teste.h"
#include "tests/app/instalacao_teste.h"
#include "tests/app/janela_teste.h"

// The client's folder under the FTP home, which naPastaCliente joins file names onto.
const QString PastaDoCliente = QStringLiteral("/cidades/SAO_JOAO_DALIANCA-GO/PM/QMRT");

// A window over a real client database and real FTP servers on loopback.
class JanelaFTP : public JanelaTeste {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // This runs before JanelaTeste::SetUp because that call opens the window, which reads what
    // lies beside the program.
    banco.prepararImplantacao(FInstalacao.pastaPrograma());
    // Client folders left over from an earlier test would change what the window finds or has to
    // create.
    QDir(ftp.home + QStringLiteral("/cidades")).removeRecursively();
    JanelaTeste::SetUp();
  }
  void TearDown() override {
    // The window is destroyed first, so it never runs under the C locale.
    JanelaTeste::TearDown();
    QLocale::setDefault(QLocale::c());
  }

  // The accounting system installed beside the program, its client in São João d'Aliança.
  void instalarCliente() {
    InstalarClienteQMRT(banco, FInstalacao.pastaPrograma(),
                        local.filePath(QStringLiteral("dados")));
    // Reopened because the installation written above is only picked up by a window as it opens.
    abrirJanela();
  }

  // The user's own server, as its page saves it.
  void configurarExterno(const QString& host, quint16 porta, const QString& usuario,
                         const QString& senha) {
    GravarFTPExterno(caminhoConfiguracao(), host, porta, usuario, senha);
  }

  // The maker's servers as the deployment file names them.
  void configurarFabricante(const QString& host, const QString& alternativo, const QString& usuario,
                            const QString& senha, const QString& certificadoCA = QString()) {
    GravarFTPFabricante(beiraDoExecutavel(QStringLiteral("FTPTamaskel.deploy")), host, alternativo,
                        usuario, senha, certificadoCA);
  }

  void conectarExterno() { acionar("mmFTPExterno"); }

  // The server's replies while the client folder was being made.
  QStringList respostasCriandoPasta() const {
    const QStringList log = linhasLog();
    const qsizetype inicio = log.indexOf(QStringLiteral("Criando Pasta do Cliente"));
    const qsizetype fim = log.indexOf(QStringLiteral("Pasta do Cliente Criada com Sucesso"));
    // Example: a log of "a", "Criando Pasta do Cliente", "250 ok", "Pasta do Cliente Criada com
    // Sucesso" gives "250 ok". A missing start line, or an end line that is missing or comes
    // before it, gives an empty list.
    return inicio < 0 || fim < inicio ? QStringList() : log.mid(inicio + 1, fim - inicio - 1);
  }
  static qsizetype contendo(const QStringList& linhas, const QString& trecho) {
    return std::count_if(linhas.begin(), linhas.end(),
                         [&](const QString& l) { return l.contains(trecho, Qt::CaseInsensitive); });
  }

  void conectarCliente() {
    instalarCliente();
    configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaSimples, ftp.usuario, ftp.senhaUsuario);
    conectarExterno();
    // Cleared so that later checks see only the messages of the step under test.
    roteiro->mensagens.clear();
  }

  QString naPastaCliente(const QString& nome) const {
    return ftp.home + PastaDoCliente + u'/' + nome;
  }

  QString arquivoLocal(const QString& nome, const QByteArray& conteudo) const {
    QString caminho = local.filePath(nome);
    QFile arquivo(caminho);
    arquivo.open(QIODevice::WriteOnly);
    arquivo.write(conteudo);
    return caminho;
  }

  static QByteArray ler(const QString& caminho) {
    QFile arquivo(caminho);
    // A file that is missing or can't be opened reads as an empty array, so a content comparison
    // fails instead of the test stopping.
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
  }

  QStringList nomesListados() const {
    QStringList nomes;
    for (int i = 0; i < lista()->model()->rowCount(); ++i) nomes << celula(i, 0);
    // Sorted so that comparisons don't depend on the order of the listing.
    nomes.sort();
    return nomes;
  }

  void selecionar(const QString& nome) { lista()->selectRow(linhaDe(nome)); }

  void esperarMensagem(TTipoMensagem tipo, const QString& texto) {
    // The ASSERT returns from this helper only; the test goes on, and the EXPECTs look at the
    // latest message alone.
    ASSERT_FALSE(roteiro->mensagens.empty())
        << "nenhuma mensagem; esperada: " << texto.toStdString();
    EXPECT_EQ(roteiro->mensagens.back().tipo, tipo);
    EXPECT_EQ(roteiro->mensagens.back().texto, texto);
  }

  void esperarMensagemComecando(TTipoMensagem tipo, const QString& inicio) {
    ASSERT_FALSE(roteiro->mensagens.empty())
        << "nenhuma mensagem; esperada: " << inicio.toStdString();
    EXPECT_EQ(roteiro->mensagens.back().tipo, tipo);
    EXPECT_TRUE(roteiro->mensagens.back().texto.startsWith(inicio))
        << roteiro->mensagens.back().texto.toStdString();
  }

  // Drops the files on the window as the desktop does.
  void soltar(const QStringList& arquivos) {
    QMimeData dados;
    QList<QUrl> urls;
    for (const QString& arquivo : arquivos) urls << QUrl::fromLocalFile(arquivo);
    dados.setUrls(urls);
    QDragEnterEvent entrada(QPoint(10, 10), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(janela.get(), &entrada);
    // The window ignores a drop whose enter event it did not accept, so acceptance is checked
    // before the drop is sent.
    ASSERT_TRUE(entrada.isAccepted());
    QDropEvent soltura(QPointF(10, 10), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(janela.get(), &soltura);
    // The drop may start a job, and that job is run to its end.
    esperarOcioso();
  }

  // Members are built before SetUp runs, so SetUp can already use banco and ftp, and local is
  // removed with the fixture.
  TServidorFirebirdTeste banco;
  TServidoresFTPTeste ftp;
  QTemporaryDir local;
};
