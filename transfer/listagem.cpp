/*
 * Parses FTP folder listings into TEntradaFTP entries as their bytes arrive.
 * TLeitorListagem::acrescentar splits incoming blocks at '\n' and keeps an unfinished line in
 * FLinhaIncompleta. lerLinha hands each line to the MLSD parser or, for LIST, tries the Unix "ls
 * -l" parser first and the DOS one after. The parsers return an empty optional for a line they
 * cannot read and for the folder itself or its parent, so those lines are dropped; guardar appends
 * the rest under MaximoEntradasListagem. Names stay raw bytes until entrada decodes them with
 * decodificarTextoFTP, and concluir must run once the data ends.
 */
#include "transfer/listagem.h"

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <algorithm>
#include <optional>
#include <utility>

#include "transfer/texto_ftp.h"
#include "transfer/tipos_ftp.h"

namespace {

using TTipo = TEntradaFTP::TTipo;

// A word of a line and where it starts, so a name may run from there to the end of the line.
struct TPalavra {
  QByteArrayView texto;
  // Offset in the whole line, so a name can be sliced from here with its inner spaces kept.
  qsizetype inicio;
};

// Only the space character separates words, and a run of spaces counts as one; tabs stay inside
// words. Example: "  ab  c" gives "ab" at 2 and "c" at 6.
QList<TPalavra> palavrasDe(QByteArrayView linha) {
  QList<TPalavra> palavras;
  qsizetype i = 0;
  while (i < linha.size()) {
    while (i < linha.size() && linha[i] == ' ') ++i;
    const qsizetype inicio = i;
    while (i < linha.size() && linha[i] != ' ') ++i;
    if (i > inicio) palavras.append({linha.sliced(inicio, i - inicio), inicio});
  }
  return palavras;
}

// Digits only, with no sign or spaces; an empty text is not a number.
bool ehNumero(QByteArrayView texto) {
  if (texto.isEmpty()) return false;
  for (char c : texto)
    if (c < '0' || c > '9') return false;
  return true;
}

// The digits as a size; -1 for one no file can have.
qint64 tamanhoDe(QByteArrayView texto) {
  bool numero = false;
  // toLongLong fails past the qint64 range and the sign is checked after it, so "-5" and a
  // 20-digit number both give -1.
  const qint64 tamanho = texto.toLongLong(&numero);
  return numero && tamanho >= 0 ? tamanho : -1;
}

// The limit is checked before appending, so a listing holds at most MaximoEntradasListagem entries
// and the next readable one throws; skipped lines never count.
void guardar(QList<TEntradaFTP>& entradas, std::optional<TEntradaFTP> lida) {
  if (!lida) return;
  if (entradas.size() == MaximoEntradasListagem)
    throw EFTPErro(QStringLiteral("A pasta tem mais de %L1 entradas; a listagem foi interrompida.")
                       .arg(MaximoEntradasListagem));
  entradas.append(std::move(*lida));
}

QString latin1(QByteArrayView texto) {
  return QString::fromLatin1(texto);
}

std::optional<TEntradaFTP> entrada(QByteArrayView nome, TTipo tipo, qint64 tamanho,
                                   QDateTime modificacao) {
  // Filtering here makes every format drop empty names, "." and ".." alike.
  if (nome.isEmpty() || nome == "." || nome == "..") return std::nullopt;
  return TEntradaFTP{decodificarTextoFTP(nome), tamanho, std::move(modificacao), tipo};
}

// --- MLSD

bool igualSemCaixa(QByteArrayView texto, QByteArrayView esperado) {
  return texto.compare(esperado, Qt::CaseInsensitive) == 0;
}

// Empty for the listed folder itself and its parent.
std::optional<TTipo> tipoMLSD(QByteArrayView valor) {
  if (igualSemCaixa(valor, "cdir") || igualSemCaixa(valor, "pdir")) return std::nullopt;
  if (igualSemCaixa(valor, "dir")) return TTipo::Pasta;
  // Only the first link.size() bytes are compared, so a value such as "OS.unix=slink:/target"
  // still counts as a link.
  for (const QByteArrayView link :
       {QByteArrayView("os.unix=symlink"), QByteArrayView("os.unix=slink")})
    if (igualSemCaixa(valor.first(std::min(valor.size(), link.size())), link)) return TTipo::Link;
  // "file" and any type not recognized above both become Arquivo.
  return TTipo::Arquivo;
}

// The number in digits [inicio, inicio + tamanho) of valor; -1 when any is not a digit.
int digitos(QByteArrayView valor, qsizetype inicio, qsizetype tamanho) {
  // A field that runs past the end counts as invalid too.
  if (valor.size() < inicio + tamanho) return -1;
  int numero = 0;
  for (qsizetype i = inicio; i < inicio + tamanho; ++i) {
    if (valor[i] < '0' || valor[i] > '9') return -1;
    numero = numero * 10 + (valor[i] - '0');
  }
  return numero;
}

// YYYYMMDDHHMMSS[.sss], UTC. Read digit by digit: a big folder has one per entry.
QDateTime dataMLSD(QByteArrayView valor) {
  // A -1 from digitos makes QDate or QTime invalid, so any malformed field yields an invalid
  // QDateTime.
  const QDate data(digitos(valor, 0, 4), digitos(valor, 4, 2), digitos(valor, 6, 2));
  const QTime hora(digitos(valor, 8, 2), digitos(valor, 10, 2), digitos(valor, 12, 2));
  if (!data.isValid() || !hora.isValid()) return {};
  QDateTime momento(data, hora, Qt::UTC);
  // A fraction is cut or padded to three digits: ".5" adds 500 ms, and ".1234" adds 123 ms.
  if (valor.size() > 15 && valor[14] == '.') {
    const QByteArray milesimos = valor.sliced(15, std::min<qsizetype>(valor.size() - 15, 3))
                                     .toByteArray()
                                     .leftJustified(3, '0');
    if (ehNumero(milesimos)) momento = momento.addMSecs(milesimos.toInt());
  }
  return momento;
}

// Facts are read in place: a big folder has several per entry.
std::optional<TEntradaFTP> entradaMLSD(QByteArrayView linha) {
  // Facts end at the first space; everything after it is the name, spaces included.
  const qsizetype espaco = linha.indexOf(' ');
  if (espaco < 0) return std::nullopt;
  TTipo tipo = TTipo::Arquivo;
  qint64 tamanho = 0;
  QDateTime modificacao;
  // Facts are split at ';'. The ';' before the space leaves an empty remainder that ends the loop;
  // facts without '=' and keys not handled below are ignored.
  for (QByteArrayView fatos = linha.first(espaco); !fatos.isEmpty();) {
    const qsizetype fim = fatos.indexOf(';');
    const QByteArrayView fato = fim < 0 ? fatos : fatos.first(fim);
    fatos = fim < 0 ? QByteArrayView() : fatos.sliced(fim + 1);
    const qsizetype igual = fato.indexOf('=');
    if (igual < 0) continue;
    const QByteArrayView chave = fato.first(igual);
    const QByteArrayView valor = fato.sliced(igual + 1);
    if (igualSemCaixa(chave, "type")) {
      const std::optional<TTipo> tipoFato = tipoMLSD(valor);
      // A cdir or pdir type drops the whole line.
      if (!tipoFato) return std::nullopt;
      tipo = *tipoFato;
    } else if (igualSemCaixa(chave, "size")) {
      // Without a size fact the size stays 0; an impossible one becomes -1.
      tamanho = tamanhoDe(valor);
    } else if (igualSemCaixa(chave, "modify")) {
      modificacao = dataMLSD(valor);
    }
  }
  return entrada(linha.sliced(espaco + 1), tipo, tamanho, std::move(modificacao));
}

// --- Unix "ls -l"

// "drwxr-xr-x", "-rw-r--r--+", "lrwxrwxrwx"...
bool ehPermissoes(QByteArrayView texto) {
  if (texto.size() < 10 || QByteArrayView("-dlbcps").indexOf(texto[0]) < 0) return false;
  for (char c : texto.sliced(1, 9))
    if (QByteArrayView("rwxsStTl-").indexOf(c) < 0) return false;
  return true;
}

// English three-letter month names in any case give 1 to 12; anything else gives 0.
int mesDe(QByteArrayView texto) {
  static const char* const Meses[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                      "jul", "aug", "sep", "oct", "nov", "dec"};
  const QByteArray minusculo = texto.toByteArray().toLower();
  for (int i = 0; i < 12; ++i)
    if (minusculo == Meses[i]) return i + 1;
  return 0;
}

// Tries agora's year, then earlier ones, and takes the first date no more than a day past agora.
// With agora in mid-January, a "Dec 20" line lands in the previous year. Eight years are tried,
// which is enough to reach a leap year for February 29th; otherwise the result is invalid.
QDateTime dataSemAno(int mes, int dia, QTime hora, const QDateTime& agora) {
  const QDateTime limite = agora.addDays(1);
  const int anoAtual = agora.date().year();
  // February 29th may lie a few years back.
  for (int ano = anoAtual; ano > anoAtual - 8; --ano) {
    const QDate data(ano, mes, dia);
    if (!data.isValid()) continue;
    QDateTime momento(data, hora, Qt::UTC);
    if (momento <= limite) return momento;
  }
  return {};
}

// "Jan 15 10:30" (this year or the last) or "Jan 15 2021".
QDateTime dataUnix(int mes, QByteArrayView dia, QByteArrayView horaOuAno, const QDateTime& agora) {
  if (!ehNumero(dia)) return {};
  // "H:mm" accepts "9:05" as well as "10:30"; the year form must have four digits and gives
  // midnight UTC.
  if (horaOuAno.contains(':')) {
    const QTime hora = QTime::fromString(latin1(horaOuAno), QStringLiteral("H:mm"));
    return hora.isValid() ? dataSemAno(mes, dia.toInt(), hora, agora) : QDateTime();
  }
  if (horaOuAno.size() != 4 || !ehNumero(horaOuAno)) return {};
  const QDate data(horaOuAno.toInt(), mes, dia.toInt());
  return data.isValid() ? QDateTime(data, QTime(0, 0), Qt::UTC) : QDateTime();
}

std::optional<TEntradaFTP> entradaUnix(QByteArrayView linha, const QDateTime& agora) {
  const QList<TPalavra> palavras = palavrasDe(linha);
  if (palavras.size() < 6 || !ehPermissoes(palavras[0].texto)) return std::nullopt;
  // The size comes right before the date; owner and group vary in number of words.
  for (qsizetype i = 2; i + 3 < palavras.size(); ++i) {
    const int mes = mesDe(palavras[i].texto);
    if (mes == 0 || !ehNumero(palavras[i - 1].texto)) continue;
    QDateTime modificacao = dataUnix(mes, palavras[i + 1].texto, palavras[i + 2].texto, agora);
    if (!modificacao.isValid()) continue;
    const char letra = palavras[0].texto[0];
    // Only 'd' and 'l' are told apart; block, character, pipe and socket entries become files.
    const TTipo tipo = letra == 'd' ? TTipo::Pasta : letra == 'l' ? TTipo::Link : TTipo::Arquivo;
    // The name runs from its first word to the end of the line, keeping its inner spaces.
    QByteArrayView nome = linha.sliced(palavras[i + 3].inicio);
    // For links only, the first " -> " and the target after it are cut off.
    if (tipo == TTipo::Link && nome.indexOf(" -> ") >= 0) nome = nome.first(nome.indexOf(" -> "));
    return entrada(nome, tipo, tamanhoDe(palavras[i - 1].texto), std::move(modificacao));
  }
  return std::nullopt;
}

// --- Windows/DOS: "01-15-24  10:30AM  <DIR>  name" or "...  1234 name"

QDate dataDOS(QByteArrayView texto) {
  const QList<QByteArray> partes = texto.toByteArray().split('-');
  if (partes.size() != 3 || !ehNumero(partes[0]) || !ehNumero(partes[1]) || !ehNumero(partes[2]))
    return {};
  int ano = partes[2].toInt();
  // Fields are month-day-year; two-digit years pivot at 70, so "24" gives 2024 and "85" gives
  // 1985.
  if (partes[2].size() == 2) ano += ano < 70 ? 2000 : 1900;
  return {ano, partes[0].toInt(), partes[1].toInt()};
}

QTime horaDOS(QByteArrayView texto) {
  // Upper-casing lets "10:30am" parse as "h:mmAP"; a text without AM or PM is read as 24-hour
  // "H:mm".
  const QString hora = latin1(texto).toUpper();
  const bool meioDia = hora.endsWith(QLatin1String("AM")) || hora.endsWith(QLatin1String("PM"));
  return QTime::fromString(hora, meioDia ? QStringLiteral("h:mmAP") : QStringLiteral("H:mm"));
}

std::optional<TEntradaFTP> entradaDOS(QByteArrayView linha) {
  const QList<TPalavra> palavras = palavrasDe(linha);
  if (palavras.size() < 4) return std::nullopt;
  const QDate data = dataDOS(palavras[0].texto);
  const QTime hora = horaDOS(palavras[1].texto);
  const QByteArrayView tamanho = palavras[2].texto;
  // The third word is either "<DIR>", which gives a folder of size 0, or the digits of the size.
  const bool pasta = tamanho == "<DIR>";
  if (!data.isValid() || !hora.isValid() || (!pasta && !ehNumero(tamanho))) return std::nullopt;
  return entrada(linha.sliced(palavras[3].inicio), pasta ? TTipo::Pasta : TTipo::Arquivo,
                 pasta ? 0 : tamanhoDe(tamanho), QDateTime(data, hora, Qt::UTC));
}

}  // namespace

TLeitorListagem::TLeitorListagem(TComandoListagem comando, QDateTime agora)
    : FComando(comando), FAgora(std::move(agora)) {}

void TLeitorListagem::acrescentar(QByteArrayView bloco) {
  // Complete lines inside the block are read in place. Only a line split across blocks is put
  // together in FLinhaIncompleta: blocks "a\nb" and "c\n" read "a", keep "b", then read "bc".
  for (qsizetype fim = bloco.indexOf('\n'); fim >= 0; fim = bloco.indexOf('\n')) {
    if (FLinhaIncompleta.isEmpty()) {
      lerLinha(bloco.first(fim));
    } else {
      FLinhaIncompleta.append(bloco.first(fim));
      lerLinha(FLinhaIncompleta);
      FLinhaIncompleta.clear();
    }
    bloco = bloco.sliced(fim + 1);
  }
  FLinhaIncompleta.append(bloco);
}

QList<TEntradaFTP> TLeitorListagem::concluir() {
  // Both buffers are emptied, so the reader is ready for a new listing.
  if (!FLinhaIncompleta.isEmpty()) lerLinha(std::exchange(FLinhaIncompleta, {}));
  return std::exchange(FEntradas, {});
}

void TLeitorListagem::lerLinha(QByteArrayView linha) {
  // One trailing '\r' is dropped, so CRLF and LF listings parse alike.
  if (linha.endsWith('\r')) linha.chop(1);
  std::optional<TEntradaFTP> lida;
  if (FComando == TComandoListagem::MLSD) {
    lida = entradaMLSD(linha);
  } else {
    lida = entradaUnix(linha, FAgora);
    // A LIST line in neither form is skipped.
    if (!lida) lida = entradaDOS(linha);
  }
  guardar(FEntradas, std::move(lida));
}

QList<TEntradaFTP> interpretarMLSD(QByteArrayView dados) {
  TLeitorListagem leitor(TComandoListagem::MLSD);
  leitor.acrescentar(dados);
  return leitor.concluir();
}

QList<TEntradaFTP> interpretarLIST(QByteArrayView dados, const QDateTime& agora) {
  TLeitorListagem leitor(TComandoListagem::LIST, agora);
  leitor.acrescentar(dados);
  return leitor.concluir();
}
