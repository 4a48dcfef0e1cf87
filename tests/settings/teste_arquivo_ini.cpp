#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "settings/arquivo_ini.h"
#include "support/excecoes.h"
#include "support/texto1252.h"

namespace {

class PastaTemporaria {
 public:
  QString caminho(const QString& nome = QStringLiteral("teste.ini")) const {
    return FPasta.filePath(nome);
  }

  QDir dir() const { return {FPasta.path()}; }

  QString criar(const QByteArray& conteudo,
                const QString& nome = QStringLiteral("teste.ini")) const {
    QFile arquivo(caminho(nome));
    EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
    return arquivo.fileName();
  }

  static std::string ler(const QString& caminho) {
    QFile arquivo(caminho);
    EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return arquivo.readAll().toStdString();
  }

 private:
  QTemporaryDir FPasta;
};

constexpr char Consulta[] =
    "; comentário antes das seções\n"
    "orfa=antes de qualquer seção\n"
    "[Geral]\n"
    "Nome = Servidor Principal \n"
    "Vazio=\n"
    "Aspas=\"  com espaços  \"\n"
    "AspaSo=\"abc\n"
    "Cidade=São João\n"
    "; Comentada=1\n"
    "# Outra=2\n"
    "SemIgual\n"
    "nome=segunda\n"
    "[ geral ]\n"
    "Extra=ignorada\n"
    "  [Rede]  \n"
    "  Porta  =  21  \n";

TEST(ArquivoIni, ConsultasEmLfCrlfUtf8EWindows1252) {
  const QString texto = QString::fromUtf8(Consulta);
  const QString crlf = QString(texto).replace(u'\n', QStringLiteral("\r\n"));
  const QByteArray variantes[] = {texto.toUtf8(), crlf.toUtf8(), *codificarWindows1252(crlf)};
  const struct {
    const char* secao;
    const char* chave;
    const char* esperado;
  } casos[] = {
      {"Geral", "Nome", "Servidor Principal"},
      {"GERAL", "nOME", "Servidor Principal"},
      {"Geral", "Vazio", ""},
      {"Geral", "Aspas", "  com espaços  "},
      {"Geral", "AspaSo", "\"abc"},
      {"Geral", "Cidade", "São João"},
      {"Geral", "Comentada", "padrão"},
      {"Geral", "Outra", "padrão"},
      {"Geral", "SemIgual", "padrão"},
      {"Geral", "Extra", "padrão"},
      {"Geral", "orfa", "padrão"},
      {"rede", "porta", "21"},
      {"Falta", "Nome", "padrão"},
  };
  PastaTemporaria pasta;
  for (const QByteArray& conteudo : variantes) {
    const TArquivoIni ini(pasta.criar(conteudo));
    for (const auto& caso : casos) {
      EXPECT_EQ(ini.lerTexto(caso.secao, caso.chave, QStringLiteral("padrão")),
                QString::fromUtf8(caso.esperado))
          << caso.secao << "/" << caso.chave << " em " << conteudo.toStdString();
    }
    EXPECT_TRUE(ini.existeSecao(QStringLiteral("geral")));
    EXPECT_TRUE(ini.existeSecao(QStringLiteral("Rede")));
    EXPECT_FALSE(ini.existeSecao(QStringLiteral("Falta")));
    EXPECT_EQ(ini.chaves(QStringLiteral("GERAL")),
              QStringList({"Nome", "Vazio", "Aspas", "AspaSo", "Cidade"}));
  }
}

TEST(ArquivoIni, ArquivoAusenteDaOsPadroesENaoECriadoAoLer) {
  PastaTemporaria pasta;
  const TArquivoIni ini(pasta.caminho());
  EXPECT_EQ(ini.lerTexto("A", "k", "p"), "p");
  EXPECT_EQ(ini.lerInteiro("A", "k", 7), 7);
  EXPECT_TRUE(ini.lerBooleano("A", "k", true));
  EXPECT_FALSE(ini.existeSecao("A"));
  EXPECT_TRUE(ini.chaves("A").isEmpty());
  EXPECT_FALSE(QFile::exists(pasta.caminho()));
}

// Two writers that read the file before either wrote (the nightly run's record and a page saved
// in the window): each key goes into what the file holds at the moment, so both stay.
TEST(ArquivoIni, GravacoesDeDoisLeitoresNaoSeDesfazem) {
  PastaTemporaria pasta;
  TArquivoIni janela(pasta.caminho());
  TArquivoIni noturno(pasta.caminho());
  janela.gravarTexto("FTP", "URL", "ftp.exemplo.com.br");
  noturno.gravarTexto("ENVIOAUTOMATICO", "ULTIMORESULTADO", "conferido");
  janela.gravarTexto("FTP", "PORTA", "2121");
  const TArquivoIni lido(pasta.caminho());
  EXPECT_EQ(lido.lerTexto("FTP", "URL", {}), "ftp.exemplo.com.br");
  EXPECT_EQ(lido.lerTexto("FTP", "PORTA", {}), "2121");
  EXPECT_EQ(lido.lerTexto("ENVIOAUTOMATICO", "ULTIMORESULTADO", {}), "conferido");
}

TEST(ArquivoIni, ArquivoIlegivelLevantaExcecao) {
  PastaTemporaria pasta;
  pasta.dir().mkdir("pasta.ini");
  EXPECT_THROW(TArquivoIni(pasta.caminho("pasta.ini")), EUserException);
}

TEST(ArquivoIni, Inteiros) {
  const struct {
    const char* valor;
    int esperado;
  } casos[] = {
      {"0x22B8", 8888},
      {"0X22b8", 8888},
      {"0x7FFFFFFF", 2147483647},
      {"0x80000000", 42},
      {"0x", 42},
      {"0x-5", 42},
      {"0x0x5", 42},
      {"-5", -5},
      {"+7", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 42},
      {"99999999999", 42},
      {"", 42},
      {"yes", 42},
      {"12abc", 42},
      {"1.5", 42},
  };
  QByteArray conteudo = "[N]\r\n";
  for (size_t i = 0; i < std::size(casos); ++i) {
    conteudo += "k" + QByteArray::number(i) + "=" + casos[i].valor + "\r\n";
  }
  PastaTemporaria pasta;
  const TArquivoIni ini(pasta.criar(conteudo));
  for (size_t i = 0; i < std::size(casos); ++i) {
    EXPECT_EQ(ini.lerInteiro("N", "k" + QString::number(i), 42), casos[i].esperado)
        << casos[i].valor;
  }
}

TEST(ArquivoIni, Booleanos) {
  const struct {
    const char* chave;
    bool padrao;
    bool esperado;
  } casos[] = {
      {"dois", false, true},  {"um", false, true},   {"zero", true, false},
      {"menos", false, true}, {"yes", false, false}, {"yes", true, true},
      {"vazio", true, true},  {"falta", true, true}, {"falta", false, false},
  };
  PastaTemporaria pasta;
  const TArquivoIni ini(pasta.criar("[B]\nDois=2\nUm=1\nZero=0\nMenos=-1\nYes=yes\nVazio=\n"));
  for (const auto& caso : casos) {
    EXPECT_EQ(ini.lerBooleano("B", caso.chave, caso.padrao), caso.esperado)
        << caso.chave << " padrão " << caso.padrao;
  }
}

constexpr char Windows[] =
    "; Configura\xE7\xE3o do servidor\r\n"
    "[Servidor]\r\n"
    "Nome=S\xE3o Jo\xE3o\r\n"
    "Porta = 21\r\n"
    "\r\n"
    "[Outra]\r\n"
    "  Chave  =  valor  \r\n";

struct CasoGravacao {
  const char* inicial;
  const char* secao;
  const char* chave;
  const char* valor;
  const char* esperado;
};

class ArquivoIniGravacao : public testing::TestWithParam<CasoGravacao> {};

TEST_P(ArquivoIniGravacao, MudaSoALinhaGravada) {
  const CasoGravacao& caso = GetParam();
  const QString valor = QString::fromUtf8(caso.valor);
  PastaTemporaria pasta;
  TArquivoIni ini(pasta.criar(caso.inicial));
  ini.gravarTexto(caso.secao, caso.chave, valor);
  EXPECT_EQ(PastaTemporaria::ler(pasta.caminho()), caso.esperado);
  EXPECT_EQ(ini.lerTexto(caso.secao, caso.chave), valor);
  EXPECT_EQ(TArquivoIni(pasta.caminho()).lerTexto(caso.secao, caso.chave), valor);
}

// Test names: the section and the key written ("Servidor_Porta").
std::string nomeDaGravacao(const testing::TestParamInfo<CasoGravacao>& caso) {
  return std::string(caso.param.secao) + '_' + caso.param.chave;
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, ArquivoIniGravacao,
    testing::Values(
        CasoGravacao{Windows, "Servidor", "Porta", "8888",
                     "; Configura\xE7\xE3o do servidor\r\n[Servidor]\r\nNome=S\xE3o Jo\xE3o\r\n"
                     "Porta=8888\r\n\r\n[Outra]\r\n  Chave  =  valor  \r\n"},
        CasoGravacao{Windows, "servidor", "NOME", "José",
                     "; Configura\xE7\xE3o do servidor\r\n[Servidor]\r\nNOME=Jos\xE9\r\n"
                     "Porta = 21\r\n\r\n[Outra]\r\n  Chave  =  valor  \r\n"},
        CasoGravacao{Windows, "Servidor", "Novo", "sim",
                     "; Configura\xE7\xE3o do servidor\r\n[Servidor]\r\nNome=S\xE3o Jo\xE3o\r\n"
                     "Porta = 21\r\nNovo=sim\r\n\r\n[Outra]\r\n  Chave  =  valor  \r\n"},
        CasoGravacao{Windows, "Nova", "K", "v",
                     "; Configura\xE7\xE3o do servidor\r\n[Servidor]\r\nNome=S\xE3o Jo\xE3o\r\n"
                     "Porta = 21\r\n\r\n[Outra]\r\n  Chave  =  valor  \r\n[Nova]\r\nK=v\r\n"},
        CasoGravacao{Windows, "Outra", "Chave", "Ω",
                     "; Configuração do servidor\r\n[Servidor]\r\nNome=São João\r\n"
                     "Porta = 21\r\n\r\n[Outra]\r\nChave=Ω\r\n"},
        CasoGravacao{"\xEF\xBB\xBF[A]\r\nNome=São\r\n", "A", "Nome", "Ω",
                     "\xEF\xBB\xBF[A]\r\nNome=Ω\r\n"},
        CasoGravacao{"[A]\nx=1", "A", "y", " a ", "[A]\nx=1\ny=\" a \"\n"},
        CasoGravacao{"[A]\nx=1\n", "B", "k", "\"x\"", "[A]\nx=1\n[B]\nk=\"\"x\"\"\n"},
        CasoGravacao{"[A]\nk=1\n[a]\nk=2\n", "a", "K", "3", "[A]\nK=3\n[a]\nk=2\n"},
        // Byte-order marks inside the file (files joined together) stay, and stay text.
        CasoGravacao{"[A]\n\xEF\xBB\xBF\xEF\xBB\xBF[B]\n", "A", "k", "v",
                     "[A]\n\xEF\xBB\xBF\xEF\xBB\xBF[B]\nk=v\n"}),
    nomeDaGravacao);

TEST(ArquivoIni, CriaArquivoEmUtf8ComCrlf) {
  PastaTemporaria pasta;
  TArquivoIni ini(pasta.caminho());
  ini.gravarInteiro("S", "N", -5);
  ini.gravarBooleano("S", "B", true);
  ini.gravarBooleano("S", "F", false);
  ini.gravarTexto("T", "Nome", "São");
  EXPECT_EQ(PastaTemporaria::ler(pasta.caminho()),
            "[S]\r\nN=-5\r\nB=1\r\nF=0\r\n[T]\r\nNome=São\r\n");
}

TEST(ArquivoIni, SomenteDonoDeixaOArquivoSoParaODono) {
  const auto outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  PastaTemporaria pasta;
  const QString existente = pasta.criar("[A]\r\nk=1\r\n", "existente.ini");
  QFile::setPermissions(existente, QFile::permissions(existente) | outros);
  for (const QString& caminho : {existente, pasta.caminho("novo.ini")}) {
    TArquivoIni(caminho, TArquivoIni::Acesso::SomenteDono).gravarTexto("A", "segredo", "x");
    const QFileDevice::Permissions permissoes = QFile::permissions(caminho);
    EXPECT_FALSE(permissoes & outros) << caminho.toStdString();
    EXPECT_TRUE(permissoes.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  }
}

TEST(ArquivoIni, FalhaAoGravarLevantaExcecaoENaoDeixaNada) {
  PastaTemporaria pasta;
  const QString arquivoComoPasta = pasta.criar("", "arquivo");
  const QString caminho = arquivoComoPasta + "/teste.ini";
  TArquivoIni ini(caminho);
  try {
    ini.gravarTexto("A", "k", "v");
    FAIL() << "gravou dentro de um arquivo";
  } catch (const EUserException& e) {
    EXPECT_TRUE(e.mensagem().contains(QDir::toNativeSeparators(caminho)));
  }
  EXPECT_EQ(pasta.dir().entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"arquivo"});
  EXPECT_EQ(ini.lerTexto("A", "k", "padrão"), "padrão");
}

TEST(ArquivoIni, NomesEValoresQueQuebrariamOArquivoSaoRecusados) {
  const struct {
    const char* secao;
    const char* chave;
    const char* valor;
  } casos[] = {
      {"", "k", "v"},   {"A]", "k", "v"},  {"A\n", "k", "v"},          {" A", "k", "v"},
      {"A", "", "v"},   {"A", "k=x", "v"}, {"A", ";k", "v"},           {"A", "#k", "v"},
      {"A", "[k", "v"}, {"A", "k ", "v"},  {"A", "k", "linha\r\n[B]"},
  };
  PastaTemporaria pasta;
  const QString caminho = pasta.criar("[A]\r\nk=1\r\n");
  TArquivoIni ini(caminho);
  for (const auto& caso : casos) {
    EXPECT_THROW(ini.gravarTexto(caso.secao, caso.chave, caso.valor), EUserException)
        << caso.secao << "/" << caso.chave << "=" << caso.valor;
  }
  EXPECT_EQ(PastaTemporaria::ler(caminho), "[A]\r\nk=1\r\n");
}

}  // namespace
