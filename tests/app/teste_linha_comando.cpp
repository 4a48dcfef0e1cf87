// The program as a command, without a window or a display: the real executable in a folder of its
// own, beside a client's system and database, against the suite's FTP servers.
#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QElapsedTimer>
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
#include "comum/saida_processo.h"
#include "comum/smtp_teste.h"
#include "comum/zip_teste.h"
#include "controller/envio_automatico.h"
#include "controller/plano_tentativas.h"
#include "settings/arquivo_ini.h"
#include "storage/nome_remoto.h"
#include "storage/origem_envio.h"
#include "support/agendador.h"
#include "tests/app/instalacao_teste.h"
#include "transfer/validacao_arquivo.h"

namespace {

const QString PastaDoCliente = QStringLiteral("/cidades/SAO_JOAO_DALIANCA-GO/PM/QMRT");

class LinhaComando : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(ftp.home + QStringLiteral("/cidades")).removeRecursively();
    ASSERT_TRUE(QFile::copy(QStringLiteral(TMK_PROGRAMA), programa()));
    QFile::setPermissions(programa(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    banco.prepararImplantacao(instalacao.path());
    fabricante(ftp.senhaUsuario);
    // A failure is each test's subject: no second attempt unless a test asks for one.
    QDir().mkpath(QFileInfo(configuracao()).path());
    TArquivoIni(configuracao())
        .gravarInteiro(QStringLiteral("ENVIOAUTOMATICO"), QStringLiteral("TEMPOTENTATIVAS"), 0);
  }

  // The user's settings file, as the program finds it.
  QString configuracao() const {
    return usuario.filePath(QStringLiteral("XDG_CONFIG_HOME/Tamaskel/FTPTamaskel/FTPTamaskel.tmk"));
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
    GravarFTPExterno(configuracao(), QStringLiteral("127.0.0.1"), porta, ftp.usuario,
                     ftp.senhaUsuario);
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
    return RodarAteOFim(*p);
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
  QDir(usuario.filePath(QStringLiteral("XDG_CONFIG_HOME"))).removeRecursively();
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
  }

  // The settings the copy of the program reads and writes.
  TArquivoConfiguracao configuracaoDoPrograma() const {
    return TArquivoConfiguracao(configuracao());
  }

  // No second attempt unless a test asks for one: a failure is the subject.
  TEnvioAutomatico envio(bool ativo, const QString& destino = QStringLiteral("tamaskel"),
                         bool compactar = false) const {
    TEnvioAutomatico envio{ativo,        backups.path(), QStringLiteral("qmrt*.fbk"),
                           QTime(23, 0), destino,        compactar};
    envio.minutosTentativas = 0;
    return envio;
  }
  void salvar(const TEnvioAutomatico& envio) const {
    SalvarEnvioAutomatico(envio, programa(), *CriarAgendador(), configuracaoDoPrograma());
  }
  void salvar(bool ativo, const QString& destino = QStringLiteral("tamaskel"),
              bool compactar = false) const {
    salvar(envio(ativo, destino, compactar));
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
    return RodarAteOFim(*p);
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

  // The lock file a killed run of the program leaves: it names a process that is gone.
  static void travaDeProcessoMorto(const QString& caminho) {
    QProcess morto;
    morto.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(morto.waitForStarted());
    const qint64 pid = morto.processId();
    ASSERT_TRUE(morto.waitForFinished());
    GravarArquivo(
        caminho,
        QStringLiteral("%1\nFTPTamaskel\n%2\n").arg(pid).arg(QSysInfo::machineHostName()).toUtf8());
  }

  TFerramentasAgendamento ferramentas{false};
  QTemporaryDir backups;
};

// Saved: the crontab line; run: the newest backup goes up once, checked, and the record says so;
// run again: nothing moves; switched off: the line is gone.
TEST_F(EnvioAutomatico, OJobEnviaOMaisNovoUmaVezEDesligadoSome) {
  const QByteArray novo = DadosBackup(400000, 21);
  backup(QStringLiteral("qmrt_antigo.fbk"), DadosBackup(1000, 22), 48);
  backup(QStringLiteral("qmrt_novo.fbk"), novo, 1);
  backup(QStringLiteral("outro_sistema.fbk"), DadosBackup(1000, 23), 0);
  salvar(true);

  const TSaida primeira = rodarAgendado();
  EXPECT_EQ(primeira.codigo, 0) << primeira.erro.toStdString();
  EXPECT_TRUE(LerArquivo(noServidor(QStringLiteral("qmrt_novo.fbk"))) == novo);
  EXPECT_EQ(QDir(ftp.home + PastaDoCliente).entryList(QDir::Files),
            QStringList{QStringLiteral("qmrt_novo.fbk")});
  const TUltimoEnvio registro = configuracaoDoPrograma().lerUltimoEnvio();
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
  EXPECT_EQ(configuracaoDoPrograma().lerUltimoEnvio().momento, registro.momento);

  salvar(false);
  EXPECT_TRUE(linhasDoPrograma().isEmpty());
}

// Where the server tells a hash, a backup rewritten with the same size goes up again.
TEST_F(EnvioAutomatico, MesmoTamanhoOutroConteudoVaiDeNovoOndeHaHash) {
  GravarFTPExterno(configuracao(), QStringLiteral("127.0.0.1"), ftp.portaHash, ftp.usuario,
                   ftp.senhaUsuario);
  const QString caminho = backup(QStringLiteral("qmrt_hash.fbk"), DadosBackup(50000, 31), 1);
  salvar(true, QStringLiteral("externo"));
  const TSaida primeira = rodarAgendado();
  ASSERT_EQ(primeira.codigo, 0) << primeira.erro.toStdString();
  EXPECT_TRUE(primeira.saida.contains(QStringLiteral("conferido em 127.0.0.1")))
      << primeira.saida.toStdString();
  const QByteArray outro = DadosBackup(50000, 32);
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
  const QString caminho = backup(QStringLiteral("qmrt_sem_hash.fbk"), DadosBackup(40000, 71), 1);
  salvar(true);
  ASSERT_EQ(rodarAgendado().codigo, 0);
  const QDateTime enviado = configuracaoDoPrograma().lerUltimoEnvio().momento;
  QTest::qWait(1100);  // the record keeps seconds
  EXPECT_TRUE(rodarAgendado().saida.contains(QStringLiteral("já está no destino")));
  // The record stays the upload's; the run's time is kept all the same.
  EXPECT_EQ(configuracaoDoPrograma().lerUltimoEnvio().momento, enviado);
  EXPECT_GT(configuracaoDoPrograma().lerUltimoEnvio().execucao, enviado);
  const QByteArray outro = DadosBackup(40000, 72);
  GravarArquivo(caminho, outro);
  const TSaida saida = rodarAgendado();
  EXPECT_EQ(saida.codigo, 0) << saida.erro.toStdString();
  EXPECT_FALSE(saida.saida.contains(QStringLiteral("já está no destino")));
  EXPECT_TRUE(LerArquivo(noServidor(QStringLiteral("qmrt_sem_hash.fbk"))) == outro);
}

// Compressed, the backup goes as a zip of its name; it counts as there while the file is as the
// last run sent it, and goes again once rewritten.
TEST_F(EnvioAutomatico, CompactadoVaiComoZipEDeNovoQuandoOBackupMuda) {
  const QString caminho = backup(QStringLiteral("qmrt_zip.fbk"), DadosBackup(60000, 51), 1);
  salvar(true, QStringLiteral("tamaskel"), true);
  const TSaida primeira = rodarAgendado();
  ASSERT_EQ(primeira.codigo, 0) << primeira.erro.toStdString();
  EXPECT_EQ(QDir(ftp.home + PastaDoCliente).entryList(QDir::Files),
            QStringList{QStringLiteral("qmrt_zip.zip")});
  EXPECT_TRUE(rodarAgendado().saida.contains(QStringLiteral("já está no destino")));

  const QByteArray outro = DadosBackup(60000, 52);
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
  backup(QStringLiteral("qmrt_restos.fbk"), DadosBackup(3000, 81), 1);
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
  backup(QStringLiteral("qmrt_vez.fbk"), DadosBackup(2000, 61), 1);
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
  travaDeProcessoMorto(pasta + QStringLiteral("/envio-automatico.lock"));
  EXPECT_EQ(rodarAgendado().codigo, 0);
  EXPECT_TRUE(QFile::exists(noServidor(QStringLiteral("qmrt_vez.fbk"))));
}

// A failed run is kept for the page too: no backup in the folder, a refused login.
TEST_F(EnvioAutomatico, FalhaFicaRegistrada) {
  salvar(true);
  const TSaida vazia = rodarAgendado();
  EXPECT_EQ(vazia.codigo, 2);
  EXPECT_TRUE(configuracaoDoPrograma().lerUltimoEnvio().resultado.startsWith(
      QStringLiteral("Nenhum arquivo qmrt*.fbk")));

  backup(QStringLiteral("qmrt_recusado.fbk"), DadosBackup(1000, 41), 1);
  fabricante(QStringLiteral("errada"));
  const TSaida recusada = rodarAgendado();
  EXPECT_EQ(recusada.codigo, 4);
  const TUltimoEnvio registro = configuracaoDoPrograma().lerUltimoEnvio();
  EXPECT_EQ(registro.arquivo, QStringLiteral("qmrt_recusado.fbk"));
  EXPECT_NE(registro.resultado, QStringLiteral("conferido"));
  EXPECT_FALSE(registro.resultado.isEmpty());

  // The user's own server down: the backup does not go to the maker's instead.
  fabricante(ftp.senhaUsuario);
  GravarFTPExterno(configuracao(), QStringLiteral("127.0.0.1"), PortaLivre(), ftp.usuario,
                   ftp.senhaUsuario);
  salvar(true, QStringLiteral("externo"));
  EXPECT_EQ(rodarAgendado().codigo, 4);
  EXPECT_FALSE(QFile::exists(noServidor(QStringLiteral("qmrt_recusado.fbk"))));
  EXPECT_TRUE(configuracaoDoPrograma().lerUltimoEnvio().destino.isEmpty());
}

// Only a Firebird backup takes the place of the last copy, which stays as the newest older one,
// up to the number set; an empty file or one that is no backup leaves everything as it was, and a
// symbolic link in the folder is never taken for a backup.
TEST_F(EnvioAutomatico, SoUmBackupSubstituiOAnteriorQueFicaComoCopia) {
  TEnvioAutomatico config = envio(true);
  config.geracoes = 2;
  salvar(config);
  const QString nome = QStringLiteral("qmrt_geracoes.fbk");
  QList<QByteArray> versoes;
  for (int versao = 0; versao < 4; ++versao) {
    versoes << DadosBackup(30000 + versao, 90 + versao);
    backup(nome, versoes.last(), 10 - versao);
    ASSERT_EQ(rodarAgendado().codigo, 0) << versao;
  }
  const auto copia = [&](int numero) { return noServidor(GeracaoAnterior(nome, numero)); };
  EXPECT_TRUE(LerArquivo(noServidor(nome)) == versoes[3]);
  EXPECT_TRUE(LerArquivo(copia(1)) == versoes[2]);
  EXPECT_TRUE(LerArquivo(copia(2)) == versoes[1]);
  EXPECT_FALSE(QFile::exists(copia(3)));

  for (const QByteArray& ruim : {QByteArray(), DadosAleatorios(30000, 99)}) {
    backup(nome, ruim, 0);
    const TSaida recusada = rodarAgendado();
    EXPECT_EQ(recusada.codigo, 2) << recusada.erro.toStdString();
    EXPECT_TRUE(recusada.erro.contains(QStringLiteral("ficou como estava")))
        << recusada.erro.toStdString();
    EXPECT_TRUE(LerArquivo(noServidor(nome)) == versoes[3]);
    EXPECT_TRUE(LerArquivo(copia(1)) == versoes[2]);
  }

  backup(nome, versoes[3], 1);
  const QString fora = local.filePath(QStringLiteral("qmrt_fora.fbk"));
  GravarArquivo(fora, DadosBackup(20000, 98));
  ASSERT_TRUE(QFile::link(fora, backups.filePath(QStringLiteral("qmrt_link.fbk"))));
  EXPECT_EQ(rodarAgendado().codigo, 0);
  EXPECT_FALSE(QFile::exists(noServidor(QStringLiteral("qmrt_link.fbk"))));
}

// Two processes never write into one temporary: one a living process is writing stays as it is;
// one a process of this user left when it died is taken over and resumed.
TEST_F(EnvioAutomatico, TemporarioDeOutroProcessoSoSeRetomaQuandoEleSeFoi) {
  const QByteArray dados = DadosBackup(300000, 77);
  const QString caminho = backup(QStringLiteral("qmrt_dono.fbk"), dados, 1);
  salvar(true);
  QDir().mkpath(ftp.home + PastaDoCliente);
  const QString versao = TOrigemArquivo(caminho).versao();
  const auto temporario = [&](const char* marca) {
    return noServidor(QStringLiteral(".tmk-envio.%1-%2.%3.qmrt_dono.fbk")
                          .arg(dados.size(), 0, 36)
                          .arg(versao, QLatin1String(marca)));
  };
  const QString envios =
      usuario.filePath(QStringLiteral("XDG_DATA_HOME/Tamaskel/FTPTamaskel/envios"));
  QDir().mkpath(envios);
  QLockFile vivo(envios + QStringLiteral("/vivo.lock"));
  ASSERT_TRUE(vivo.tryLock(0));
  travaDeProcessoMorto(envios + QStringLiteral("/morto.lock"));
  GravarArquivo(temporario("vivo"), dados.left(1000));
  GravarArquivo(temporario("morto"), dados.left(200000));

  ASSERT_EQ(rodarAgendado().codigo, 0);
  EXPECT_TRUE(LerArquivo(noServidor(QStringLiteral("qmrt_dono.fbk"))) == dados);
  EXPECT_TRUE(LerArquivo(temporario("vivo")) == dados.left(1000));
  EXPECT_FALSE(QFile::exists(temporario("morto")));
  EXPECT_EQ(enviados("APPE"), 1);
}

// A failed run tells support by e-mail when asked to: from the direct e-mail's mailbox to the
// maker's general one, with the reason, no attachment and nothing secret.
TEST_F(EnvioAutomatico, FalhaAvisaOSuporte) {
  const TServidorSMTPTeste smtp;
  const QString suporte =
      QStringLiteral("suporte-%1@tamaskel.local").arg(QCoreApplication::applicationPid());
  TArquivoIni implantacaoSMTP(implantacao());
  const QString secao = QStringLiteral("SMTP");
  implantacaoSMTP.gravarTexto(secao, QStringLiteral("Host"),
                              QStringLiteral("localhost:%1").arg(smtp.portaImplicito));
  implantacaoSMTP.gravarTexto(secao, QStringLiteral("CertificadoCA"), smtp.certificadoCA);
  implantacaoSMTP.gravarTexto(secao, QStringLiteral("EmailFTP"),
                              QStringLiteral("ftp@tamaskel.local"));
  implantacaoSMTP.gravarTexto(secao, QStringLiteral("SenhaEmailFTP"), smtp.senha);
  implantacaoSMTP.gravarTexto(secao, QStringLiteral("EmailGeral"), suporte);
  backup(QStringLiteral("qmrt_aviso.fbk"), DadosBackup(1000, 43), 1);
  TEnvioAutomatico config = envio(true);
  config.avisarSuporte = true;
  salvar(config);
  fabricante(QStringLiteral("errada"));

  const TSaida saida = rodarAgendado();
  EXPECT_EQ(saida.codigo, 4);
  EXPECT_TRUE(saida.saida.contains(QStringLiteral("Suporte avisado por e-mail.")))
      << saida.erro.toStdString();
  const QJsonObject mensagem = smtp.mensagemPara(suporte);
  ASSERT_FALSE(mensagem.isEmpty());
  const QJsonArray partes = mensagem[QStringLiteral("partes")].toArray();
  ASSERT_EQ(partes.size(), 1);
  const QString texto = partes[0].toObject()[QStringLiteral("texto")].toString();
  EXPECT_TRUE(texto.contains(QStringLiteral("qmrt_aviso.fbk"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(configuracaoDoPrograma().lerUltimoEnvio().resultado))
      << texto.toStdString();
  const QByteArray bruta = smtp.brutaPara(suporte);
  for (const QString& segredo : {ftp.senhaUsuario, smtp.senha, QStringLiteral("errada")})
    EXPECT_FALSE(bruta.contains(segredo.toUtf8())) << segredo.toStdString();
}

// A refusal that trying again cannot change (a wrong password) ends the run at once, whatever
// time the retries may take.
TEST_F(EnvioAutomatico, RecusaNaoETentadaDeNovo) {
  backup(QStringLiteral("qmrt_recusa.fbk"), DadosBackup(1000, 42), 1);
  TEnvioAutomatico config = envio(true);
  config.minutosTentativas = 15;
  salvar(config);
  fabricante(QStringLiteral("errada"));
  QElapsedTimer relogio;
  relogio.start();
  const TSaida recusada = rodarAgendado();
  EXPECT_EQ(recusada.codigo, 4);
  EXPECT_LT(relogio.elapsed(), 60000);
  EXPECT_FALSE(recusada.erro.contains(QStringLiteral("Nova tentativa")))
      << recusada.erro.toStdString();
  EXPECT_EQ(configuracaoDoPrograma().lerUltimoEnvio().tentativas, 1);
}

// Twenty nights in a row against the user's own server on a poor line: uploads cut at random
// offsets, logins and renames refused now and then (a fixed seed), and every fourth night a run
// killed mid-upload (on the server that stalls, which shares the folder) before the night's own
// run. Every run that ends 0 left the night's backup whole under its name; no final name ever holds
// other bytes than a backup's; the record tells the truth; at most one temporary stays; what went
// over the line is not much more than what had to (resumed, not restarted).
TEST_F(EnvioAutomatico, NoitesNumaLinhaRuim) {
  constexpr int Noites = 20;
  const QString arquivoConfiguracao = configuracao();
  TEnvioAutomatico config = envio(true, QStringLiteral("externo"));
  // Waits of 1, 3, 9, 27 and 20 s: a night ends well within the time a run is given.
  config.minutosTentativas = 1;
  config.primeiraEsperaS = 1;
  salvar(config);
  const QString nome = QStringLiteral("qmrt_noite.fbk");
  const QString pasta = ftp.home + PastaDoCliente;
  const auto bytesNaLinha = [&] {
    QFile contagem(ftp.contagem + QStringLiteral("/cidades"));
    return contagem.open(QIODevice::ReadOnly) ? contagem.readAll().toLongLong() : 0;
  };
  const auto temporarios = [&] {
    return QDir(pasta).entryList({QStringLiteral(".tmk-envio.*")}, QDir::Files | QDir::Hidden);
  };
  const qint64 bytesAntes = bytesNaLinha();
  qint64 aEnviar = 0;
  int chegaram = 0;
  int tentativas = 0;
  QList<QByteArray> enviados;
  for (int noite = 1; noite <= Noites; ++noite) {
    const QByteArray dados = DadosBackup((2 << 20) + noite * 1000, 700 + noite);
    backup(nome, dados, 0);
    aEnviar += dados.size();
    if (noite % 4 == 0) {
      GravarFTPExterno(arquivoConfiguracao, QStringLiteral("127.0.0.1"), ftp.portaParada,
                       ftp.usuario, ftp.senhaUsuario);
      std::unique_ptr<QProcess> morto(processo({QStringLiteral("enviar-automatico")}));
      morto->start();
      // Well into the upload: the server stalls 1 MiB in, part of it still in its write buffer.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            for (const QFileInfo& parte : QDir(pasta).entryInfoList(
                     {QStringLiteral(".tmk-envio.*")}, QDir::Files | QDir::Hidden))
              if (parte.size() >= (1 << 19)) return true;
            return false;
          },
          30000))
          << noite;
      morto->kill();
      morto->waitForFinished(10000);
    }
    GravarFTPExterno(arquivoConfiguracao, QStringLiteral("127.0.0.1"), ftp.portaInstavel,
                     ftp.usuario, ftp.senhaUsuario);
    const TSaida saida = rodarAgendado();
    const TUltimoEnvio registro = configuracaoDoPrograma().lerUltimoEnvio();
    tentativas += registro.tentativas;
    if (saida.codigo == 0) {
      ++chegaram;
      enviados << dados;
      EXPECT_TRUE(LerArquivo(pasta + u'/' + nome) == dados) << noite;
      EXPECT_EQ(registro.resultado, QStringLiteral("conferido")) << noite;
      EXPECT_EQ(registro.tamanho, dados.size()) << noite;
    } else {
      EXPECT_NE(registro.resultado, QStringLiteral("conferido")) << saida.erro.toStdString();
    }
    for (const QString& final : {nome, GeracaoAnterior(nome, 1)})
      if (QFile::exists(pasta + u'/' + final)) {
        EXPECT_TRUE(enviados.contains(LerArquivo(pasta + u'/' + final))) << noite;
      }
    EXPECT_LE(temporarios().size(), 1) << noite << temporarios().join(u' ').toStdString();
  }
  EXPECT_GE(chegaram * 100, Noites * 95);
  EXPECT_GT(tentativas, Noites);  // the line did fail now and then
  EXPECT_LE(bytesNaLinha() - bytesAntes, aEnviar * 13 / 10);
}

// gbak's own output is taken for a backup; a file that only starts like one, or not at all, is
// not.
TEST(BackupFirebird, PeloCabecalhoDoGbak) {
  const TServidorFirebirdTeste banco;
  EXPECT_TRUE(BackupFirebird(banco.backupReal()));
  const QTemporaryDir pasta;
  const struct {
    const char* caso;
    QByteArray dados;
    bool backup;
  } casos[] = {
      {"vazio", QByteArray(), false},
      {"outros bytes", DadosAleatorios(1000, 5), false},
      {"só o começo", QByteArray("\x00\x02\x04", 3), false},
      {"formato zero", QByteArray("\x00\x02\x04\x00\x00\x00\x00rest", 11), false},
      {"formato 10", DadosBackup(1000, 6), true},
  };
  for (const auto& caso : casos) {
    const QString caminho = pasta.filePath(QString::fromUtf8(caso.caso));
    GravarArquivo(caminho, caso.dados);
    EXPECT_EQ(BackupFirebird(caminho), caso.backup) << caso.caso;
  }
  EXPECT_FALSE(BackupFirebird(pasta.filePath(QStringLiteral("não existe"))));
}

TEST(PlanoTentativas, EsperasCrescemAteOLimite) {
  struct TCaso {
    int primeira, limite;
    QList<qint64> esperas;
  };
  const QList<TCaso> casos{
      {5, 900, {5000, 15000, 45000, 135000, 405000, 295000}},
      {1, 10, {1000, 3000, 6000}},
      {5, 0, {}},
      {0, 2, {1000, 1000}},
  };
  for (const TCaso& caso : casos) {
    TPlanoTentativas plano(caso.primeira, caso.limite);
    QList<qint64> esperas;
    while (const std::optional<qint64> espera = plano.proximaEspera()) esperas << *espera;
    EXPECT_EQ(esperas, caso.esperas) << caso.primeira << " " << caso.limite;
    EXPECT_EQ(plano.tentativas(), caso.esperas.size() + 1);
  }
}

}  // namespace
