/*
 * Checks the parsing of FTP directory listings into entries of name, size, date and type. It
 * covers Unix and DOS style LIST lines, with yearless dates resolved against a fixed moment, and
 * MLSD fact lines. Each parameterised case feeds in one line and expects either one entry or none.
 * Further tests cover sizes too large for 64 bits, skipped junk lines, a cap on the number of
 * entries, and TLeitorListagem fed in two blocks split at an arbitrary point.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <optional>
#include <string>

#include "comum/nome_caso.h"
#include "transfer/listagem.h"
#include "transfer/tipos_ftp.h"

namespace {

using TTipo = TEntradaFTP::TTipo;

// Unix lines without a year are dated against this moment.
const QDateTime Agora(QDate(2025, 1, 10), QTime(12, 0), Qt::UTC);

// Builds a UTC moment to the minute with seconds fixed at zero, which is all a LIST line gives;
// the MLSD case that has seconds builds its QDateTime directly.
QDateTime utc(int ano, int mes, int dia, int hora, int minuto, int milesimos = 0) {
  return {QDate(ano, mes, dia), QTime(hora, minuto, 0, milesimos), Qt::UTC};
}

// Holds one parser input and its outcome; the same type serves both the LIST and the MLSD suites.
struct TLinha {
  const char* descricao;
  QByteArray linha;
  std::optional<TEntradaFTP> esperada;  // empty: the line yields no entry
};

// Lets gtest print a failing case by its description.
void PrintTo(const TLinha& caso, std::ostream* saida) {
  *saida << caso.descricao;
}

TEntradaFTP entrada(const char* nome, qint64 tamanho, QDateTime data, TTipo tipo = TTipo::Arquivo) {
  return {QString::fromUtf8(nome), tamanho, std::move(data), tipo};
}

// Requires exactly one entry when one is expected and none otherwise. The ASSERT returns from
// conferir before lidas[0] is read from an empty list. Each field is compared on its own, so a
// failure names the field that differs.
void conferir(const QList<TEntradaFTP>& lidas, const std::optional<TEntradaFTP>& esperada) {
  ASSERT_EQ(lidas.size(), esperada ? 1 : 0);
  if (!esperada) return;
  EXPECT_EQ(lidas[0].nome, esperada->nome);
  EXPECT_EQ(lidas[0].tamanho, esperada->tamanho);
  EXPECT_EQ(lidas[0].tipo, esperada->tipo);
  EXPECT_EQ(lidas[0].modificacao, esperada->modificacao);
}

class TesteLIST : public ::testing::TestWithParam<TLinha> {};

TEST_P(TesteLIST, InterpretaALinha) {
  // Each line gets the CRLF ending a server sends, and Agora sets the year for Unix dates that
  // have none.
  conferir(interpretarLIST(GetParam().linha + "\r\n", Agora), GetParam().esperada);
}

// Test names: the description.
template <typename Caso>
std::string nomeDaDescricao(const ::testing::TestParamInfo<Caso>& caso) {
  // The description, with its spaces and accents, goes through NomeDeCaso to become the case's
  // name in the test output.
  return NomeDeCaso(QString::fromUtf8(caso.param.descricao));
}

// With Agora at 10 Jan 2025 12:00 UTC: Jan 11 08:00 is 20 hours ahead and stays in 2025. Jan 12
// 08:00 is 44 hours ahead and falls back to 2024. Feb 29 goes to 2024 because 2025 has no such
// day. DOS lines turn 12:05AM into 00:05, 11:59PM into 23:59 and the two-digit year 99 into 1999.
INSTANTIATE_TEST_SUITE_P(
    Linhas, TesteLIST,
    ::testing::Values(
        TLinha{"unix pasta", "drwxr-xr-x    2 ftp      ftp          4096 Jan 05 09:15 backups",
               entrada("backups", 4096, utc(2025, 1, 5, 9, 15), TTipo::Pasta)},
        TLinha{"unix dia com um dígito, como o pyftpdlib",
               "-rw-r--r--   1 root     root            6 Jan  2 21:25 h.txt",
               entrada("h.txt", 6, utc(2025, 1, 2, 21, 25))},
        TLinha{"unix data no futuro é do ano anterior",
               "-rw-r--r--    1 ftp      ftp    5368709120 Dec 24 23:59 grande.iso",
               entrada("grande.iso", 5368709120LL, utc(2024, 12, 24, 23, 59))},
        TLinha{"unix relógio do servidor adiantado em menos de um dia",
               "-rw-r--r--    1 ftp      ftp           123 Jan 11 08:00 adiantado.txt",
               entrada("adiantado.txt", 123, utc(2025, 1, 11, 8, 0))},
        TLinha{"unix mais de um dia adiante é do ano anterior",
               "-rw-r--r--    1 ftp      ftp           123 Jan 12 08:00 antigo.txt",
               entrada("antigo.txt", 123, utc(2024, 1, 12, 8, 0))},
        TLinha{"unix 29 de fevereiro busca o último ano bissexto",
               "-rw-r--r--    1 ftp      ftp            10 Feb 29 12:00 bissexto.txt",
               entrada("bissexto.txt", 10, utc(2024, 2, 29, 12, 0))},
        TLinha{"unix com ano", "-rw-r--r--    1 ftp      ftp          7045 Jun  5  2019 velho.txt",
               entrada("velho.txt", 7045, utc(2019, 6, 5, 0, 0))},
        TLinha{"unix nome com espaços",
               "-rw-r--r--   1 user  group  2048 Jan 05 09:15 nome com  espaços.txt",
               entrada("nome com  espaços.txt", 2048, utc(2025, 1, 5, 9, 15))},
        TLinha{"unix nome em Windows-1252", "-rw-r--r-- 1 u g 1 Jan 05 09:15 a\xE7\xE3o.txt",
               entrada("ação.txt", 1, utc(2025, 1, 5, 9, 15))},
        TLinha{"unix sem grupo e com ACL", "-rw-r--r--+ 1 dono 77 Jan 05 09:15 acl.txt",
               entrada("acl.txt", 77, utc(2025, 1, 5, 9, 15))},
        TLinha{"unix link perde o destino", "lrwxrwxrwx   1 u g 7 Jan 05 09:15 atalho -> destino",
               entrada("atalho", 7, utc(2025, 1, 5, 9, 15), TTipo::Link)},
        TLinha{"unix ponto", "drwxr-xr-x   2 u g 4096 Jan 05 09:15 .", std::nullopt},
        TLinha{"unix ponto ponto", "drwxr-xr-x   2 u g 4096 Jan 05 09:15 ..", std::nullopt},
        TLinha{"unix total", "total 128", std::nullopt},
        TLinha{"dos pasta", "01-15-24  10:30AM       <DIR>          Pasta Nova",
               entrada("Pasta Nova", 0, utc(2024, 1, 15, 10, 30), TTipo::Pasta)},
        TLinha{"dos século passado à tarde",
               "12-31-99  11:59PM            123456 arquivo velho.txt",
               entrada("arquivo velho.txt", 123456, utc(1999, 12, 31, 23, 59))},
        TLinha{"dos meia-noite", "01-15-24  12:05AM                10 meia-noite.txt",
               entrada("meia-noite.txt", 10, utc(2024, 1, 15, 0, 5))},
        TLinha{"dos ano com quatro dígitos e 24 horas",
               "03-05-2024  14:07     6000000000 grande.bak",
               entrada("grande.bak", 6000000000LL, utc(2024, 3, 5, 14, 7))},
        TLinha{"lixo", "isto não é uma listagem", std::nullopt},
        TLinha{"unix sem data", "-rw-r--r-- 1 u g 10 ontem arquivo.txt", std::nullopt},
        TLinha{"dos com data impossível", "13-45-24  10:30AM  10 x.txt", std::nullopt}),
    nomeDaDescricao<TLinha>);

class TesteMLSD : public ::testing::TestWithParam<TLinha> {};

TEST_P(TesteMLSD, InterpretaALinha) {
  // MLSD lines carry their own full date, so no reference moment is passed.
  conferir(interpretarMLSD(GetParam().linha + "\r\n"), GetParam().esperada);
}

// Fact names are read in any case, and the name is everything after the first "; ", so "a; b"
// stays whole. A size that is negative or overflows 64 bits becomes -1, a missing modify fact
// leaves an invalid QDateTime, and cdir and pdir lines are dropped.
INSTANTIATE_TEST_SUITE_P(
    Linhas, TesteMLSD,
    ::testing::Values(
        TLinha{"arquivo grande com espaços",
               "type=file;size=6442450944;modify=20240115103000;perm=r; backup 2024.fbk",
               entrada("backup 2024.fbk", 6442450944LL, utc(2024, 1, 15, 10, 30))},
        TLinha{"pasta com milésimos", "type=dir;modify=20231201080910.123;perm=flcdmpe; Pasta",
               entrada("Pasta", 0, QDateTime(QDate(2023, 12, 1), QTime(8, 9, 10, 123), Qt::UTC),
                       TTipo::Pasta)},
        TLinha{"fatos em maiúsculas e link unix", "Type=OS.unix=symlink;Size=7; atalho",
               entrada("atalho", 7, QDateTime(), TTipo::Link)},
        TLinha{"nome em UTF-8", "type=file;size=3; ação.txt", entrada("ação.txt", 3, QDateTime())},
        TLinha{"nome em Windows-1252", "type=file;size=3; a\xE7\xE3o.txt",
               entrada("ação.txt", 3, QDateTime())},
        TLinha{"nome com ponto e vírgula", "type=file;size=1; a; b",
               entrada("a; b", 1, QDateTime())},
        TLinha{"tamanho negativo é desconhecido", "type=file;size=-5; negativo",
               entrada("negativo", -1, QDateTime())},
        TLinha{"tamanho além de 64 bits é desconhecido",
               "type=file;size=99999999999999999999; enorme", entrada("enorme", -1, QDateTime())},
        TLinha{"pasta listada", "type=cdir;modify=20240115103000; .", std::nullopt},
        TLinha{"pasta de cima", "type=pdir;modify=20240115103000; ..", std::nullopt},
        TLinha{"lixo", "semfatos", std::nullopt}, TLinha{"vazia", "", std::nullopt}),
    nomeDaDescricao<TLinha>);

// In LIST, a size field that overflows keeps the entry and reports its size as -1 instead of
// dropping the line.
TEST(TesteListagem, TamanhoAlemDe64BitsNoLISTEDesconhecido) {
  const QList<TEntradaFTP> lidas =
      interpretarLIST("-rw-r--r-- 1 u g 99999999999999999999 Jan 05 09:15 enorme\r\n", Agora);
  ASSERT_EQ(lidas.size(), 1);
  EXPECT_EQ(lidas[0].tamanho, -1);
}

// A server that never ends a listing must not fill the memory.
TEST(TesteListagem, ListagemGrandeDemaisEInterrompida) {
  QByteArray listagem;
  // The loop runs to MaximoEntradasListagem inclusive, so the listing holds one entry past the
  // cap.
  for (qsizetype i = 0; i <= MaximoEntradasListagem; ++i)
    listagem += "type=file;size=1; " + QByteArray::number(i) + "\r\n";
  // Passes only if the parse throws EFTPErro whose message says the listing was interrupted;
  // returning normally fails the test.
  try {
    interpretarMLSD(listagem);
    FAIL() << "listou tudo";
  } catch (const EFTPErro& erro) {
    EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("a listagem foi interrompida")))
        << erro.what();
  }
}

TEST(TesteListagem, LinhasDesconhecidasNaoInterrompemAListagem) {
  // The total line and the binary line are skipped. A DOS line sits among Unix ones, a bare \n
  // ends a line, and the last line, which has no ending at all, is still read.
  const QByteArray listagem =
      "total 8\r\n"
      "-rw-r--r-- 1 u g 1 Jan 05 09:15 um.txt\r\n"
      "\x01\x02 lixo binário\r\n"
      "01-15-24  10:30AM  2 dois.txt\n"
      "-rw-r--r-- 1 u g 3 Jan 05 09:15 três.txt";
  QStringList nomes;
  for (const TEntradaFTP& lida : interpretarLIST(listagem, Agora)) nomes << lida.nome;
  EXPECT_EQ(nomes, QStringList({"um.txt", "dois.txt", "três.txt"}));
}

// Data arrives in blocks cut anywhere, inside a line or between its "\r" and "\n": every cut
// reads as the whole.
TEST(TesteListagem, BlocosCortadosEmQualquerPontoLeemComoOTodo) {
  const QByteArray listagem =
      "type=file;size=10;modify=20240105091500; um.txt\r\n"
      "type=dir;modify=20240105091500; pasta\r\n"
      "type=file;size=20; dois três.txt";
  QStringList esperados;
  for (const TEntradaFTP& lida : interpretarMLSD(listagem)) esperados << lida.nome;
  ASSERT_EQ(esperados, QStringList({"um.txt", "pasta", "dois três.txt"}));
  // Every split point from 0 to the full size is tried, so both an empty first block and an empty
  // second block occur.
  for (qsizetype corte = 0; corte <= listagem.size(); ++corte) {
    TLeitorListagem leitor(TComandoListagem::MLSD);
    leitor.acrescentar(QByteArrayView(listagem).first(corte));
    leitor.acrescentar(QByteArrayView(listagem).sliced(corte));
    QStringList nomes;
    // concluir must also return the last line, which has no CRLF after it.
    for (const TEntradaFTP& lida : leitor.concluir()) nomes << lida.nome;
    EXPECT_EQ(nomes, esperados) << "corte em " << corte;
  }
}

}  // namespace
