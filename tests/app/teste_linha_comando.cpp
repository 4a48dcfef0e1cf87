// The program as a command, without a window or a display: the real executable in a folder of its
// own, beside a client's system and database, against the suite's FTP servers.
#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include "comum/agendador_teste.h"
#include "comum/arquivos_teste.h"
#include "comum/firebird_teste.h"
#include "comum/ftp_teste.h"
#include "comum/nuvem_teste.h"
#include "comum/zip_teste.h"
#include "controller/envio_automatico.h"
#include "settings/arquivo_ini.h"
#include "support/agendador.h"
#include "tests/app/instalacao_teste.h"

namespace {

const QString PastaDoCliente = QStringLiteral("/cidades/SAO_JOAO_DALIANCA-GO/PM/QMRT");

struct TSaida {
  int codigo = -1;
  QString saida;
  QString erro;
};

class LinhaComando : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(ftp.home + QStringLiteral("/cidades")).removeRecursively();
    ASSERT_TRUE(QFile::copy(QStringLiteral(TMK_PROGRAMA), programa()));
    QFile::setPermissions(programa(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    banco.prepararImplantacao(instalacao.path());
    fabricante(ftp.senhaUsuario);
  }

  QString programa() const { return instalacao.filePath(QStringLiteral("FTPTamaskel")); }
  QString implantacao() const { return instalacao.filePath(QStringLiteral("FTPTamaskel.deploy")); }

  // The maker's server as the deployment file names it: TLS, its CA, the upload account.
  void fabricante(const QString& senha) const {
    GravarFTPFabricante(implantacao(), QStringLiteral("localhost:%1").arg(ftp.portaExplicito),
                        QString(), ftp.usuario, senha, ftp.certificadoCA);
  }

  // The user's own server, plain FTP.
  void externo(quint16 porta) const {
    GravarFTPExterno(instalacao.filePath(QStringLiteral("FTPTamaskel.tmk")),
                     QStringLiteral("127.0.0.1"), porta, ftp.usuario, ftp.senhaUsuario);
  }

  // The accounting system beside the program, its client in São João d'Aliança.
  void instalarCliente() const {
    InstalarClienteQMRT(banco, instalacao.path(), local.filePath(QStringLiteral("dados")));
  }

  // The program's environment: no display, and the user's folders in the test's own.
  QProcess* processo(const QStringList& argumentos) {
    auto* p = new QProcess;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove(QStringLiteral("DISPLAY"));
    ambiente.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Under the sanitizers the exit code is the subject here: a refused TLS login leaves
    // OpenSSL's per-thread error queue of the worker at exit, which LeakSanitizer would report
    // with its own exit code.
    ambiente.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    for (const char* variavel : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      ambiente.insert(QLatin1String(variavel), usuario.filePath(QLatin1String(variavel)));
    p->setProcessEnvironment(ambiente);
    p->setWorkingDirectory(local.path());
    p->setProgram(programa());
    p->setArguments(argumentos);
    return p;
  }

  TSaida rodar(const QStringList& argumentos) {
    std::unique_ptr<QProcess> p(processo(argumentos));
    p->start();
    EXPECT_TRUE(p->waitForFinished(120000)) << argumentos.join(u' ').toStdString();
    return {p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
            QString::fromUtf8(p->readAllStandardOutput()),
            QString::fromUtf8(p->readAllStandardError())};
  }

  QString noServidor(const QString& nome) const { return ftp.home + PastaDoCliente + u'/' + nome; }
  // How many times the program's runs so far sent the FTP command `verbo` (its diagnostic log).
  qsizetype enviados(const char* verbo) const {
    const QString diario = QString::fromUtf8(LerArquivo(
        usuario.filePath(QStringLiteral("XDG_DATA_HOME/Tamaskel/FTPTamaskel/FTPTamaskel.log"))));
    const QRegularExpression comando(QStringLiteral(" FTP > %1( |$)").arg(QLatin1String(verbo)),
                                     QRegularExpression::MultilineOption);
    qsizetype vezes = 0;
    for (QRegularExpressionMatchIterator achado = comando.globalMatch(diario); achado.hasNext();
         achado.next())
      ++vezes;
    return vezes;
  }
  QString arquivoLocal(const QString& nome, const QByteArray& conteudo) const {
    QString caminho = local.filePath(nome);
    GravarArquivo(caminho, conteudo);
    return caminho;
  }

  TServidorFirebirdTeste banco;
  TServidoresFTPTeste ftp;
  QTemporaryDir instalacao;
  QTemporaryDir local;
  QTemporaryDir usuario;
};

// enviar, listar and baixar against the maker's server over TLS: the backup goes up checked, the
// listing shows it, the download is the same bytes; a second upload of that name needs
// --substituir.
TEST_F(LinhaComando, EnviaListaEBaixaNaPastaDoCliente) {
  instalarCliente();
  const QByteArray dados = DadosAleatorios(300000, 11);
  const QString backup = arquivoLocal(QStringLiteral("qmrt_backup.fbk"), dados);

  const TSaida envio = rodar({QStringLiteral("enviar"), backup});
  EXPECT_EQ(envio.codigo, 0) << envio.erro.toStdString();
  EXPECT_TRUE(LerArquivo(noServidor(QStringLiteral("qmrt_backup.fbk"))) == dados);
  EXPECT_TRUE(envio.saida.contains(QStringLiteral("Arquivo Enviado com Sucesso")));

  const TSaida lista = rodar({QStringLiteral("listar"), QStringLiteral("--json")});
  ASSERT_EQ(lista.codigo, 0) << lista.erro.toStdString();
  const QJsonArray itens = QJsonDocument::fromJson(lista.saida.toUtf8()).array();
  ASSERT_EQ(itens.size(), 1) << lista.saida.toStdString();
  EXPECT_EQ(itens[0][QLatin1String("nome")].toString(), QStringLiteral("qmrt_backup.fbk"));
  EXPECT_EQ(itens[0][QLatin1String("tamanho")].toInteger(), dados.size());

  const QString destino = local.filePath(QStringLiteral("de_volta.fbk"));
  const TSaida baixa =
      rodar({QStringLiteral("baixar"), QStringLiteral("qmrt_backup.fbk"), destino});
  EXPECT_EQ(baixa.codigo, 0) << baixa.erro.toStdString();
  EXPECT_TRUE(LerArquivo(destino) == dados);

  const TSaida repetido = rodar({QStringLiteral("enviar"), backup});
  EXPECT_EQ(repetido.codigo, 2);
  EXPECT_TRUE(repetido.erro.contains(QStringLiteral("--substituir")))
      << repetido.erro.toStdString();
  EXPECT_EQ(rodar({QStringLiteral("enviar"), backup, QStringLiteral("--substituir")}).codigo, 0);
  // Nobody sees a list but `listar`'s, and the folder was made by the first run only.
  EXPECT_EQ(enviados("MLSD"), 1);
  EXPECT_EQ(enviados("MKD"), 4);
}

// --compactar: the backup goes as a zip of the same name holding it, made on the way; a zip goes
// as it is.
TEST_F(LinhaComando, CompactarEnviaOZipComOBackupDentro) {
  instalarCliente();
  const QByteArray dados = DadosAleatorios(200000, 12) + QByteArray(300000, 'z');
  const QString backup = arquivoLocal(QStringLiteral("qmrt_backup.fbk"), dados);

  const TSaida envio = rodar({QStringLiteral("enviar"), backup, QStringLiteral("--compactar")});
  EXPECT_EQ(envio.codigo, 0) << envio.erro.toStdString();
  const QByteArray zip = LerArquivo(noServidor(QStringLiteral("qmrt_backup.zip")));
  EXPECT_EQ(EntradasZip(zip),
            (QMap<QString, QByteArray>{{QStringLiteral("qmrt_backup.fbk"), dados}}));
  EXPECT_LT(zip.size(), dados.size());
  EXPECT_FALSE(QFile::exists(noServidor(QStringLiteral("qmrt_backup.fbk"))));

  const QString pronto = arquivoLocal(QStringLiteral("qmrt_pronto.zip"), zip);
  const TSaida comoEsta = rodar({QStringLiteral("enviar"), pronto, QStringLiteral("--compactar")});
  EXPECT_EQ(comoEsta.codigo, 0) << comoEsta.erro.toStdString();
  EXPECT_TRUE(LerArquivo(noServidor(QStringLiteral("qmrt_pronto.zip"))) == zip);
}

// Each way a command can end has its code.
TEST_F(LinhaComando, CadaDesfechoTemSeuCodigo) {
  instalarCliente();
  const QString semCodigo = arquivoLocal(QStringLiteral("backup.fbk"), "x");
  const QString valido =
      arquivoLocal(QStringLiteral("qmrt_conferido.fbk"), DadosAleatorios(5000, 3));
  struct TCaso {
    const char* caso;
    std::function<void()> preparar;
    QStringList argumentos;
    int codigo;
    const char* trecho;  // in the standard error (or output, for 0)
  };
  const TCaso casos[] = {
      {"argumentos", nullptr, {QStringLiteral("enviar")}, 2, "Argumentos errados"},
      {"opção", nullptr, {QStringLiteral("listar"), QStringLiteral("--x")}, 2, "--x"},
      {"compactar sem enviar",
       nullptr,
       {QStringLiteral("listar"), QStringLiteral("--compactar")},
       2,
       "--compactar serve só ao comando enviar"},
      {"nome sem código",
       nullptr,
       {QStringLiteral("enviar"), semCodigo},
       2,
       "Nome do arquivo inválido"},
      {"arquivo ausente",
       nullptr,
       {QStringLiteral("enviar"), QStringLiteral("nao.fbk")},
       2,
       "não encontrado"},
      {"login recusado",
       [this] { fabricante(QStringLiteral("errada")); },
       {QStringLiteral("listar")},
       4,
       ""},
      {"conferência",
       [this] { externo(ftp.portaHashErrado); },
       {QStringLiteral("enviar"), valido, QStringLiteral("--destino"), QStringLiteral("externo")},
       5,
       "não confere"},
      {"opções antes do verbo",
       nullptr,
       {QStringLiteral("--destino"), QStringLiteral("tamaskel"), QStringLiteral("--json"),
        QStringLiteral("listar")},
       0,
       "["},
      {"arquivo ausente na pasta do cliente",
       nullptr,
       {QStringLiteral("baixar"), QStringLiteral("nao_ha.fbk")},
       2,
       "Arquivo Não Encontrado no FTP"},
      {"implantação sem o usuário do FTP",
       [this] {
         TArquivoIni(implantacao())
             .gravarTexto(QStringLiteral("FTP"), QStringLiteral("Usuario"), QString());
       },
       {QStringLiteral("listar")},
       2,
       "[FTP] Usuario não foi encontrada"},
      {"ajuda", nullptr, {QStringLiteral("--help")}, 0, "Códigos de saída"},
      {"versão",
       nullptr,
       {QStringLiteral("--version")},
       0,
       "FTPTamaskel " TMK_VERSAO_PROJETO "/R\n"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.caso);
    fabricante(ftp.senhaUsuario);
    if (caso.preparar) caso.preparar();
    const TSaida saida = rodar(caso.argumentos);
    EXPECT_EQ(saida.codigo, caso.codigo) << saida.erro.toStdString();
    EXPECT_TRUE(
        (caso.codigo == 0 ? saida.saida : saida.erro).contains(QString::fromUtf8(caso.trecho)))
        << saida.erro.toStdString();
  }
}

// A settings folder that cannot be made ends the command with its code and message, not an abort.
TEST_F(LinhaComando, PastaDoUsuarioQueNaoSeFazTemSeuCodigo) {
  GravarArquivo(usuario.filePath(QStringLiteral("XDG_CONFIG_HOME")), "um arquivo, não uma pasta");
  const TSaida saida = rodar({QStringLiteral("enviar-automatico")});
  EXPECT_EQ(saida.codigo, 7);
  EXPECT_TRUE(saida.erro.contains(QStringLiteral("Não foi possível criar a pasta")))
      << saida.erro.toStdString();
}

// A name the server lists with control characters cannot move the terminal's cursor or change
// its colours: they are printed as \xNN.
TEST_F(LinhaComando, ListarMostraCaracteresDeControleEscapados) {
  instalarCliente();
  QDir().mkpath(ftp.home + PastaDoCliente);
  GravarArquivo(noServidor(QStringLiteral("qmrt\x1b[31m_verm\x07.fbk")), "x");
  const TSaida lista = rodar({QStringLiteral("listar")});
  ASSERT_EQ(lista.codigo, 0) << lista.erro.toStdString();
  EXPECT_TRUE(lista.saida.contains(QStringLiteral("qmrt\\x1b[31m_verm\\x07.fbk")))
      << lista.saida.toStdString();
  EXPECT_FALSE(lista.saida.contains(QChar(0x1b)));
}

TEST_F(LinhaComando, SemSistemaInstaladoNaoHaPastaDoCliente) {
  const TSaida saida = rodar({QStringLiteral("listar")});
  EXPECT_EQ(saida.codigo, 3);
  EXPECT_TRUE(saida.erro.contains(QStringLiteral("Nenhum sistema Tamaskel")))
      << saida.erro.toStdString();
}

// The command line writes the diagnostic log in the user's data folder: the FTP commands and
// replies of its session, and none of the deployment file's passwords and keys.
TEST_F(LinhaComando, EscreveORegistroDeDiagnosticoSemSegredos) {
  instalarCliente();
  const QString backup = arquivoLocal(QStringLiteral("qmrt_diario.fbk"), DadosAleatorios(1000, 5));
  ASSERT_EQ(rodar({QStringLiteral("enviar"), backup}).codigo, 0);
  ASSERT_EQ(rodar({QStringLiteral("listar")}).codigo, 0);

  const QByteArray registro = LerArquivo(
      usuario.filePath(QStringLiteral("XDG_DATA_HOME/Tamaskel/FTPTamaskel/FTPTamaskel.log")));
  const QString texto = QString::fromUtf8(registro);
  for (const QString& trecho :
       {QStringLiteral("FTP > USER %1").arg(ftp.usuario), QStringLiteral("FTP > PASS ****"),
        QStringLiteral("FTP > AUTH "), QStringLiteral("FTP > STOR "), QStringLiteral("FTP > MLSD"),
        QStringLiteral("FTP < 226 ")})
    EXPECT_TRUE(texto.contains(trecho)) << trecho.toStdString() << "\n" << texto.toStdString();

  const TArquivoIni deploy(implantacao());
  const std::pair<const char*, const char*> segredos[] = {
      {"FTP", "Senha"},          {"SMTP", "SenhaEmailGeral"}, {"SMTP", "SenhaEmailFTP"},
      {"ENCURTADOR", "Chave"},   {"BANCO", "SenhaContabil"},  {"BANCO", "SenhaFolha"},
      {"BANCO", "SenhaReceita"}, {"BANCO", "SenhaSYSDBA"}};
  for (const auto& [secao, chave] : segredos) {
    const QString valor = deploy.lerTexto(QLatin1String(secao), QLatin1String(chave));
    ASSERT_FALSE(valor.isEmpty()) << secao << ' ' << chave;
    EXPECT_FALSE(texto.contains(valor)) << secao << ' ' << chave << "\n" << texto.toStdString();
  }
}

// Ctrl-C during a download that stopped moving ends it as "Cancelar" does: code 6, nothing at the
// target.
TEST_F(LinhaComando, InterrupcaoCancelaSemDeixarNadaNoDestino) {
  instalarCliente();
  QDir().mkpath(ftp.home + PastaDoCliente);
  GravarArquivo(noServidor(QStringLiteral("qmrt_parado.fbk")), QByteArray(3 << 20, 'p'));
  externo(ftp.portaParada);
  const QString destino = local.filePath(QStringLiteral("parado.fbk"));
  std::unique_ptr<QProcess> p(
      processo({QStringLiteral("baixar"), QStringLiteral("qmrt_parado.fbk"), destino,
                QStringLiteral("--destino"), QStringLiteral("externo")}));
  p->start();
  ASSERT_TRUE(p->waitForStarted());
  // The stall is 1 MiB in: by then the temporary beside the target has grown.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const QFileInfo& parte : QDir(local.path()).entryInfoList({"parado.fbk.*"}))
          if (parte.size() > 0) return true;
        return false;
      },
      30000));
  ::kill(static_cast<pid_t>(p->processId()), SIGINT);
  ASSERT_TRUE(p->waitForFinished(10000));
  EXPECT_EQ(p->exitCode(), 6) << p->readAllStandardError().toStdString();
  EXPECT_FALSE(QFileInfo::exists(destino));
}

// The nightly upload as the page saves it and the system's job runs it: this test process takes
// the program's names and the user folders the program is run with, so what it saves is what the
// program reads.
class EnvioAutomatico : public LinhaComando {
 protected:
  void SetUp() override {
    LinhaComando::SetUp();
    instalarCliente();
    FConfiguracaoAntiga = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME",
            QFile::encodeName(usuario.filePath(QStringLiteral("XDG_CONFIG_HOME"))));
    QCoreApplication::setOrganizationName(QStringLiteral("Tamaskel"));
    QCoreApplication::setApplicationName(QStringLiteral("FTPTamaskel"));
  }
  void TearDown() override {
    QCoreApplication::setOrganizationName(FOrganizacaoAntiga);
    QCoreApplication::setApplicationName(FNomeAntigo);
    qputenv("XDG_CONFIG_HOME", FConfiguracaoAntiga);
    LinhaComando::TearDown();
  }

  void salvar(bool ativo, const QString& destino = QStringLiteral("tamaskel"),
              bool compactar = false) {
    SalvarEnvioAutomatico(
        {ativo, backups.path(), QStringLiteral("qmrt*.fbk"), QTime(23, 0), destino, compactar},
        programa(), *CriarAgendador());
  }
  QStringList linhasDoPrograma() const {
    return ferramentas.tabela().filter(QStringLiteral("enviar-automatico"));
  }
  // As cron would: the line's command through the shell, with the program's environment.
  TSaida rodarAgendado() {
    const QStringList linhas = linhasDoPrograma();
    EXPECT_EQ(linhas.size(), 1);
    std::unique_ptr<QProcess> p(
        processo({QStringLiteral("-c"), ComandoDaLinhaCron(linhas.value(0))}));
    p->setProgram(QStringLiteral("/bin/sh"));
    p->start();
    EXPECT_TRUE(p->waitForFinished(120000));
    return {p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
            QString::fromUtf8(p->readAllStandardOutput()),
            QString::fromUtf8(p->readAllStandardError())};
  }
  QString backup(const QString& nome, const QByteArray& dados, int horasAtras) const {
    QString caminho = backups.filePath(nome);
    GravarArquivo(caminho, dados);
    QFile arquivo(caminho);
    arquivo.open(QIODevice::ReadWrite);
    arquivo.setFileTime(QDateTime::currentDateTime().addSecs(qint64{-3600} * horasAtras),
                        QFileDevice::FileModificationTime);
    return caminho;
  }

  TFerramentasAgendamento ferramentas{false};
  QTemporaryDir backups;

 private:
  QByteArray FConfiguracaoAntiga;
  QString FOrganizacaoAntiga = QCoreApplication::organizationName();
  QString FNomeAntigo = QCoreApplication::applicationName();
};

// Saved: the crontab line; run: the newest backup goes up once, checked, and the record says so;
// run again: nothing moves; switched off: the line is gone.
TEST_F(EnvioAutomatico, OJobEnviaOMaisNovoUmaVezEDesligadoSome) {
  const QByteArray novo = DadosAleatorios(400000, 21);
  backup(QStringLiteral("qmrt_antigo.fbk"), DadosAleatorios(1000, 22), 48);
  backup(QStringLiteral("qmrt_novo.fbk"), novo, 1);
  backup(QStringLiteral("outro_sistema.fbk"), DadosAleatorios(1000, 23), 0);
  salvar(true);

  const TSaida primeira = rodarAgendado();
  EXPECT_EQ(primeira.codigo, 0) << primeira.erro.toStdString();
  EXPECT_TRUE(LerArquivo(noServidor(QStringLiteral("qmrt_novo.fbk"))) == novo);
  EXPECT_EQ(QDir(ftp.home + PastaDoCliente).entryList(QDir::Files),
            QStringList{QStringLiteral("qmrt_novo.fbk")});
  const TUltimoEnvio registro = TArquivoConfiguracao().lerUltimoEnvio();
  EXPECT_EQ(registro.arquivo, QStringLiteral("qmrt_novo.fbk"));
  EXPECT_EQ(registro.tamanho, novo.size());
  EXPECT_EQ(registro.resultado, QStringLiteral("conferido"));
  EXPECT_LE(qAbs(registro.momento.secsTo(QDateTime::currentDateTime())), 120);
  EXPECT_TRUE(primeira.saida.contains(TextoUltimoEnvio(registro))) << primeira.saida.toStdString();

  const QDateTime enviadoEm = QFileInfo(noServidor(QStringLiteral("qmrt_novo.fbk"))).lastModified();
  const TSaida segunda = rodarAgendado();
  EXPECT_EQ(segunda.codigo, 0) << segunda.erro.toStdString();
  EXPECT_TRUE(segunda.saida.contains(QStringLiteral("já está no destino")))
      << segunda.saida.toStdString();
  EXPECT_EQ(QFileInfo(noServidor(QStringLiteral("qmrt_novo.fbk"))).lastModified(), enviadoEm);
  EXPECT_EQ(TArquivoConfiguracao().lerUltimoEnvio().momento, registro.momento);

  salvar(false);
  EXPECT_TRUE(linhasDoPrograma().isEmpty());
}

// Where the server tells a hash, a backup rewritten with the same size goes up again.
TEST_F(EnvioAutomatico, MesmoTamanhoOutroConteudoVaiDeNovoOndeHaHash) {
  GravarFTPExterno(TArquivoConfiguracao::caminhoPadrao(), QStringLiteral("127.0.0.1"),
                   ftp.portaHash, ftp.usuario, ftp.senhaUsuario);
  const QString caminho = backup(QStringLiteral("qmrt_hash.fbk"), DadosAleatorios(50000, 31), 1);
  salvar(true, QStringLiteral("externo"));
  const TSaida primeira = rodarAgendado();
  ASSERT_EQ(primeira.codigo, 0) << primeira.erro.toStdString();
  EXPECT_TRUE(primeira.saida.contains(QStringLiteral("conferido em 127.0.0.1")))
      << primeira.saida.toStdString();
  const QByteArray outro = DadosAleatorios(50000, 32);
  GravarArquivo(caminho, outro);
  const TSaida saida = rodarAgendado();
  EXPECT_EQ(saida.codigo, 0) << saida.erro.toStdString();
  EXPECT_FALSE(saida.saida.contains(QStringLiteral("já está no destino")));
  EXPECT_TRUE(LerArquivo(noServidor(QStringLiteral("qmrt_hash.fbk"))) == outro);
  EXPECT_TRUE(rodarAgendado().saida.contains(QStringLiteral("já está no destino")));
}

// Where the server tells no hash, the same size is not enough: a backup rewritten with other bytes
// of the same size, after the last run sent it, goes again.
TEST_F(EnvioAutomatico, MesmoTamanhoOutroConteudoVaiDeNovoSemHash) {
  const QString caminho =
      backup(QStringLiteral("qmrt_sem_hash.fbk"), DadosAleatorios(40000, 71), 1);
  salvar(true);
  ASSERT_EQ(rodarAgendado().codigo, 0);
  const QDateTime enviado = TArquivoConfiguracao().lerUltimoEnvio().momento;
  QTest::qWait(1100);  // the record keeps seconds
  EXPECT_TRUE(rodarAgendado().saida.contains(QStringLiteral("já está no destino")));
  // The record stays the upload's; the run's time is kept all the same.
  EXPECT_EQ(TArquivoConfiguracao().lerUltimoEnvio().momento, enviado);
  EXPECT_GT(TArquivoConfiguracao().lerUltimoEnvio().execucao, enviado);
  const QByteArray outro = DadosAleatorios(40000, 72);
  GravarArquivo(caminho, outro);
  const TSaida saida = rodarAgendado();
  EXPECT_EQ(saida.codigo, 0) << saida.erro.toStdString();
  EXPECT_FALSE(saida.saida.contains(QStringLiteral("já está no destino")));
  EXPECT_TRUE(LerArquivo(noServidor(QStringLiteral("qmrt_sem_hash.fbk"))) == outro);
}

// Compressed, the backup goes as a zip of its name; it counts as there while the file is as the
// last run sent it, and goes again once rewritten.
TEST_F(EnvioAutomatico, CompactadoVaiComoZipEDeNovoQuandoOBackupMuda) {
  const QString caminho = backup(QStringLiteral("qmrt_zip.fbk"), DadosAleatorios(60000, 51), 1);
  salvar(true, QStringLiteral("tamaskel"), true);
  const TSaida primeira = rodarAgendado();
  ASSERT_EQ(primeira.codigo, 0) << primeira.erro.toStdString();
  EXPECT_EQ(QDir(ftp.home + PastaDoCliente).entryList(QDir::Files),
            QStringList{QStringLiteral("qmrt_zip.zip")});
  EXPECT_TRUE(rodarAgendado().saida.contains(QStringLiteral("já está no destino")));

  const QByteArray outro = DadosAleatorios(60000, 52);
  GravarArquivo(caminho, outro);
  const TSaida terceira = rodarAgendado();
  EXPECT_EQ(terceira.codigo, 0) << terceira.erro.toStdString();
  EXPECT_FALSE(terceira.saida.contains(QStringLiteral("já está no destino")));
  EXPECT_EQ(EntradasZip(LerArquivo(noServidor(QStringLiteral("qmrt_zip.zip")))),
            (QMap<QString, QByteArray>{{QStringLiteral("qmrt_zip.fbk"), outro}}));
}

// Once a run sent its file, what earlier runs left half-way and nothing resumed for a day goes:
// only the program's own temporaries, never a file of someone else's, never a recent one.
TEST_F(EnvioAutomatico, EnviosInterrompidosAntigosSaem) {
  backup(QStringLiteral("qmrt_restos.fbk"), DadosAleatorios(3000, 81), 1);
  salvar(true);
  QDir().mkpath(ftp.home + PastaDoCliente);
  const QString antigo = noServidor(QStringLiteral(".tmk-envio.zz-1.qmrt_velho.fbk"));
  const QString recente = noServidor(QStringLiteral(".tmk-envio.zz-2.qmrt_outro.fbk"));
  const QString alheio = noServidor(QStringLiteral("planilha.tmp"));
  for (const QString& caminho : {antigo, recente, alheio}) GravarArquivo(caminho, "resto");
  for (const QString& caminho : {antigo, alheio}) {
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
    ASSERT_TRUE(arquivo.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                    QFileDevice::FileModificationTime));
  }
  ASSERT_EQ(rodarAgendado().codigo, 0);
  EXPECT_FALSE(QFile::exists(antigo));
  EXPECT_TRUE(QFile::exists(recente));
  EXPECT_TRUE(QFile::exists(alheio));
  EXPECT_TRUE(QFile::exists(noServidor(QStringLiteral("qmrt_restos.fbk"))));
}

// While one run holds the user's lock, another ends at once with its own code and sends nothing;
// once the holder is gone, the next run goes.
TEST_F(EnvioAutomatico, UmaExecucaoPorVez) {
  backup(QStringLiteral("qmrt_vez.fbk"), DadosAleatorios(2000, 61), 1);
  salvar(true);
  const QString pasta = usuario.filePath(QStringLiteral("XDG_DATA_HOME/Tamaskel/FTPTamaskel"));
  QDir().mkpath(pasta);
  {
    QLockFile outra(pasta + QStringLiteral("/envio-automatico.lock"));
    ASSERT_TRUE(outra.tryLock(0));
    const TSaida segunda = rodarAgendado();
    EXPECT_EQ(segunda.codigo, 8);
    EXPECT_TRUE(segunda.erro.contains(QStringLiteral("em andamento")))
        << segunda.erro.toStdString();
    EXPECT_FALSE(QFile::exists(noServidor(QStringLiteral("qmrt_vez.fbk"))));
  }
  // The lock of a run that was killed names a process that is gone: it holds nothing.
  QProcess morto;
  morto.start(QStringLiteral("true"), QStringList());
  ASSERT_TRUE(morto.waitForStarted());
  const qint64 pid = morto.processId();
  ASSERT_TRUE(morto.waitForFinished());
  GravarArquivo(
      pasta + QStringLiteral("/envio-automatico.lock"),
      QStringLiteral("%1\nFTPTamaskel\n%2\n").arg(pid).arg(QSysInfo::machineHostName()).toUtf8());
  EXPECT_EQ(rodarAgendado().codigo, 0);
  EXPECT_TRUE(QFile::exists(noServidor(QStringLiteral("qmrt_vez.fbk"))));
}

// A failed run is kept for the page too: no backup in the folder, a refused login.
TEST_F(EnvioAutomatico, FalhaFicaRegistrada) {
  salvar(true);
  const TSaida vazia = rodarAgendado();
  EXPECT_EQ(vazia.codigo, 2);
  EXPECT_TRUE(TArquivoConfiguracao().lerUltimoEnvio().resultado.startsWith(
      QStringLiteral("Nenhum arquivo qmrt*.fbk")));

  backup(QStringLiteral("qmrt_recusado.fbk"), DadosAleatorios(1000, 41), 1);
  fabricante(QStringLiteral("errada"));
  const TSaida recusada = rodarAgendado();
  EXPECT_EQ(recusada.codigo, 4);
  const TUltimoEnvio registro = TArquivoConfiguracao().lerUltimoEnvio();
  EXPECT_EQ(registro.arquivo, QStringLiteral("qmrt_recusado.fbk"));
  EXPECT_NE(registro.resultado, QStringLiteral("conferido"));
  EXPECT_FALSE(registro.resultado.isEmpty());

  // The user's own server down: the backup does not go to the maker's instead.
  fabricante(ftp.senhaUsuario);
  GravarFTPExterno(TArquivoConfiguracao::caminhoPadrao(), QStringLiteral("127.0.0.1"), PortaLivre(),
                   ftp.usuario, ftp.senhaUsuario);
  salvar(true, QStringLiteral("externo"));
  EXPECT_EQ(rodarAgendado().codigo, 4);
  EXPECT_FALSE(QFile::exists(noServidor(QStringLiteral("qmrt_recusado.fbk"))));
  EXPECT_TRUE(TArquivoConfiguracao().lerUltimoEnvio().destino.isEmpty());
}

}  // namespace
