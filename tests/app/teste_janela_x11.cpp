// The window and its boxes as the window system shows them: on an X display (Xvfb, see x11.sh)
// through Qt's xcb platform, where the title bar's text is the X server's, which the offscreen
// platform does not have.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/aplicacao.h"
#include "app/dialogos_qt.h"
#include "app/principal.h"
#include "support/excecoes.h"

namespace {

// The title the X server holds for the window (_NET_WM_NAME, UTF-8), as xprop reads it.
QString tituloNoX(const QWidget& janela) {
  QProcess xprop;
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  xprop.setProcessEnvironment(ambiente);
  xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(janela.winId()),
                                        QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
  if (!xprop.waitForFinished(10000)) return QStringLiteral("(xprop não respondeu)");
  const QString saida = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
  const qsizetype aspas = saida.indexOf(u'"');
  return aspas < 0 || !saida.endsWith(u'"') ? saida : saida.mid(aspas + 1).chopped(1);
}

// The box or dialog that `mostrar` opens, as it stands on the display, closed right after.
struct TCaixaVista {
  QString titulo;
  QStringList botoes;
};

TCaixaVista verCaixa(const std::function<void()>& mostrar) {
  TCaixaVista vista;
  bool tomada = false;
  QTimer relogio;
  QObject::connect(&relogio, &QTimer::timeout, [&] {
    QWidget* caixa = QApplication::activeModalWidget();
    if (caixa == nullptr || tomada || !QTest::qWaitForWindowExposed(caixa, 5000)) return;
    tomada = true;
    QTest::qWait(50);  // the title's property reaches the server with the next flush
    vista.titulo = tituloNoX(*caixa);
    for (const QAbstractButton* botao : caixa->findChildren<QAbstractButton*>())
      if (botao->isVisible()) vista.botoes << botao->text().remove(u'&');
    vista.botoes.sort();
    qobject_cast<QDialog*>(caixa)->reject();
  });
  relogio.start(20);
  mostrar();
  EXPECT_TRUE(tomada) << "nenhuma caixa apareceu";
  return vista;
}

class JanelaX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela, 10000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !janela.controlador().estado().ocupado; }, 30000));
  }

  // An installation in a folder of its own, the user's folders as the program's.
  QTemporaryDir programa;
  TfPrincipal janela{
      TInstalacao::doUsuario(programa.path(), programa.filePath(QStringLiteral("FTPTamaskel")))};
};

// The window system adds nothing to a caption: the application title and the version, and each
// box its own caption alone.
TEST_F(JanelaX11, LegendasSaoSoAsDoPrograma) {
  QTest::qWait(50);
  EXPECT_EQ(tituloNoX(janela), QStringLiteral("Utilitário FTP Tamaskel " TMK_VERSAO_PROJETO "/R"));

  TDialogosQt dialogos(&janela, QString(), nullptr);
  struct TCaso {
    const char* caso;
    std::function<void()> mostrar;
    QString titulo;
  };
  const TCaso casos[] = {
      {"aviso",
       [this] {
         janela.ApplicationEvents1Exception(
             std::make_exception_ptr(EUserWarning(QStringLiteral("Selecione um arquivo"))));
       },
       QStringLiteral("Atenção")},
      {"erro",
       [this] {
         janela.ApplicationEvents1Exception(std::make_exception_ptr(
             EUserException(QStringLiteral("Arquivo Não Encontrado no FTP"))));
       },
       QStringLiteral("Erro")},
      {"informação",
       [&dialogos] {
         dialogos.mensagem(TTipoMensagem::Informacao, QStringLiteral("Utilitário FTP Tamaskel"),
                           QStringLiteral("FTP conectado com sucesso."));
       },
       QStringLiteral("Utilitário FTP Tamaskel")},
      {"pergunta",
       [&dialogos] {
         dialogos.pergunta(QStringLiteral("Excluir"),
                           QStringLiteral("Confirma a Exclusão do Arquivo Selecionado?"));
       },
       QStringLiteral("Excluir")},
      {"email", [&dialogos] { dialogos.emailDireto(); }, QStringLiteral("Envio de Email")},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.caso);
    EXPECT_EQ(verCaixa(caso.mostrar).titulo, caso.titulo);
  }
}

// Qt's own words are Portuguese: a question answers "Sim" or "Não", a box closes with "OK".
TEST_F(JanelaX11, BotoesDasCaixasEmPortugues) {
  TDialogosQt dialogos(&janela, QString(), nullptr);
  EXPECT_EQ(verCaixa([&dialogos] {
              dialogos.pergunta(QStringLiteral("Substituir"),
                                QStringLiteral("O Arquivo Já Existe no FTP. Deseja Substituir?"));
            }).botoes,
            (QStringList{QStringLiteral("Não"), QStringLiteral("Sim")}));
  EXPECT_EQ(verCaixa([&dialogos] {
              dialogos.mensagem(TTipoMensagem::Erro, QStringLiteral("Erro"), QStringLiteral("x"));
            }).botoes,
            QStringList{QStringLiteral("OK")});
}

}  // namespace

// The application object as the program makes it, on the display x11.sh started, with user
// folders of its own.
int main(int argc, char** argv) {
  const QTemporaryDir usuario;
  for (const char* variavel : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
    qputenv(variavel, usuario.filePath(QLatin1String(variavel)).toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "xcb");
  ::testing::InitGoogleTest(&argc, argv);
  TAplicacao aplicacao(argc, argv);
  aplicacao.traduzirQt(QCoreApplication::applicationDirPath());
  QCoreApplication::setOrganizationName(QStringLiteral("Tamaskel"));
  QCoreApplication::setApplicationName(QStringLiteral("FTPTamaskel"));
  return RUN_ALL_TESTS();
}
