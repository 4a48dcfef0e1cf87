// The window's refresh of a big folder against curl listing the same folder.
//   bench_listagem RODADAS PASTA_REMOTA ENTRADAS
// The server and its login come in TMK_BENCH_PORTA, TMK_BENCH_USUARIO and TMK_BENCH_SENHA. Beside
// this program there is no system's ini file, so the window cannot read a client database and
// works in the corrupted-database folder: PASTA_REMOTA must be that folder.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>

#include "app/principal.h"
#include "bench/medicao.h"
#include "settings/instalacao.h"

namespace {

// Answers no question and opens nothing; errors shown to the user go to standard error.
class TDialogosBench : public IDialogos {
 public:
  void mensagem(TTipoMensagem tipo, const QString&, const QString& texto) override {
    if (tipo == TTipoMensagem::Erro) detalhe(QStringLiteral("mensagem de erro: ") + texto);
  }
  bool pergunta(const QString&, const QString&) override { return false; }
  QString abrirArquivo(const QString&, const QString&, const QString&) override { return {}; }
  QString salvarArquivo(const QString&, const QString&, const QString&) override { return {}; }
  bool abrirNoDesktop(const QUrl&) override { return false; }
  std::optional<TRespostaEmail> emailDireto() override { return std::nullopt; }
  void copiar(const QString&) override {}
};

template <typename T>
T* controle(const QWidget& janela, const char* nome) {
  T* achado = janela.findChild<T*>(QString::fromLatin1(nome));
  if (!achado) throw std::runtime_error(std::string("controle ausente: ") + nome);
  return achado;
}

constexpr int LimiteTrabalhoMs = 600000;

// Until the job the click started has ended and the window has shown what it reported.
void esperarOcioso(TfPrincipal& janela) {
  QTest::qWait(0);
  if (!QTest::qWaitFor([&] { return !janela.controlador().estado().ocupado; }, LimiteTrabalhoMs))
    throw std::runtime_error("a janela não terminou o trabalho");
  QTest::qWait(0);
}

// One refresh click, until the window has handled what the click left pending.
double atualizar(TfPrincipal& janela, QPushButton& botao, const QTableView& lista, int entradas) {
  const double tempo = segundos([&] {
    botao.click();
    esperarOcioso(janela);
  });
  if (lista.model()->rowCount() != entradas)
    throw std::runtime_error(QStringLiteral("a lista tem %1 linhas, esperado %2")
                                 .arg(lista.model()->rowCount())
                                 .arg(entradas)
                                 .toStdString());
  return tempo;
}

// curl lists the folder twice on one connection: the first listing pays for the login, the second
// is the one timed.
double listarComCurl(const QString& url, const QByteArray& config) {
  QStringList argumentos{QStringLiteral("-sS"), QStringLiteral("-K"), QStringLiteral("-"),
                         QStringLiteral("-w"), QStringLiteral("%{time_total}\\n")};
  for (int i = 0; i < 2; ++i) argumentos << QStringLiteral("-o") << QProcess::nullDevice() << url;
  QByteArray saida;
  rodarPeer(QStringLiteral("curl"), argumentos, config, &saida);
  const QList<QByteArray> tempos = saida.trimmed().split('\n');
  if (tempos.size() != 2) throw std::runtime_error("saída inesperada do curl -w");
  return tempos[1].toDouble();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication aplicacao(argc, argv);
  const QStringList argumentos = QCoreApplication::arguments();
  if (argumentos.size() != 4) {
    std::fprintf(stderr, "uso: bench_listagem RODADAS PASTA_REMOTA ENTRADAS\n");
    return 2;
  }
  // An installation of its own: the user's settings stay as they are.
  const QTemporaryDir pasta;
  const TInstalacao instalacao({pasta.filePath(QStringLiteral("programa")),
                                pasta.filePath(QStringLiteral("configuracao")),
                                pasta.filePath(QStringLiteral("dados"))});
  try {
    const int rodadas = qMax(1, argumentos[1].toInt());
    const int entradas = argumentos[3].toInt();
    TDadosFTP servidor{QStringLiteral("127.0.0.1"),
                       variavel("TMK_BENCH_PORTA").toInt(),
                       variavel("TMK_BENCH_USUARIO"),
                       variavel("TMK_BENCH_SENHA"),
                       true,
                       QStringLiteral("/"),
                       QString(),
                       QString()};
    instalacao.configuracao().gravarFTP(servidor);

    TfPrincipal janela(instalacao, std::make_unique<TDialogosBench>());
    janela.show();
    esperarOcioso(janela);
    controle<QAction>(janela, "mmFTPExterno")->trigger();
    esperarOcioso(janela);
    auto* botao = controle<QPushButton>(janela, "btnRefresh");
    const auto* lista = controle<QTableView>(janela, "ListView1");
    // The first click enters the folder; the timed ones refresh it, as the user's clicks do.
    atualizar(janela, *botao, *lista, entradas);
    const QString url =
        QStringLiteral("ftp://127.0.0.1:%1/%2/").arg(servidor.porta).arg(argumentos[2]);
    const QByteArray config = configCurl(servidor.usuario, servidor.senha);
    QList<double> nosso;
    QList<double> curl;
    for (int i = 0; i < rodadas; ++i)
      rodadaAlternada(
          i, [&] { nosso << atualizar(janela, *botao, *lista, entradas); },
          [&] { curl << listarComCurl(url, config); });
    // Below a thousand entries a refresh is mostly its fixed cost (a round trip or two, painting
    // the list): the figure shows the growth, the target holds from there on.
    constexpr int EntradasComAlvo = 1000;
    imprimirRazao(QStringLiteral("listing_%1_time_ratio").arg(entradas), nosso,
                  QStringLiteral("curl"), curl,
                  entradas >= EntradasComAlvo ? std::optional(1.1) : std::nullopt);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_listagem: %s\n", e.what());
    return 1;
  }
  return 0;
}
