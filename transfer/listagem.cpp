#include "transfer/listagem.h"

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <optional>

#include "transfer/texto_ftp.h"
#include "transfer/tipos_ftp.h"

namespace {

using TTipo = TEntradaFTP::TTipo;

// A word of a line and where it starts, so a name may run from there to the end of the line.
struct TPalavra {
  QByteArrayView texto;
  qsizetype inicio;
};

QList<QByteArrayView> linhasDe(QByteArrayView dados) {
  QList<QByteArrayView> linhas;
  while (!dados.isEmpty()) {
    const qsizetype fim = dados.indexOf('\n');
    QByteArrayView linha = fim < 0 ? dados : dados.first(fim);
    if (linha.endsWith('\r')) linha.chop(1);
    linhas.append(linha);
    dados = fim < 0 ? QByteArrayView() : dados.sliced(fim + 1);
  }
  return linhas;
}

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

bool ehNumero(QByteArrayView texto) {
  if (texto.isEmpty()) return false;
  for (char c : texto)
    if (c < '0' || c > '9') return false;
  return true;
}

// The digits as a size; -1 for one no file can have.
qint64 tamanhoDe(QByteArrayView texto) {
  bool numero = false;
  const qint64 tamanho = texto.toLongLong(&numero);
  return numero && tamanho >= 0 ? tamanho : -1;
}

void acrescentar(QList<TEntradaFTP>& entradas, std::optional<TEntradaFTP> lida) {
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
  if (nome.isEmpty() || nome == "." || nome == "..") return std::nullopt;
  return TEntradaFTP{decodificarTextoFTP(nome), tamanho, std::move(modificacao), tipo};
}

// --- MLSD

// Empty for the listed folder itself and its parent.
std::optional<TTipo> tipoMLSD(const QByteArray& valor) {
  if (valor == "cdir" || valor == "pdir") return std::nullopt;
  if (valor == "dir") return TTipo::Pasta;
  if (valor.startsWith("os.unix=symlink") || valor.startsWith("os.unix=slink")) return TTipo::Link;
  return TTipo::Arquivo;
}

// The number in digits [inicio, inicio + tamanho) of valor; -1 when any is not a digit.
int digitos(const QByteArray& valor, qsizetype inicio, qsizetype tamanho) {
  if (valor.size() < inicio + tamanho) return -1;
  int numero = 0;
  for (qsizetype i = inicio; i < inicio + tamanho; ++i) {
    if (valor[i] < '0' || valor[i] > '9') return -1;
    numero = numero * 10 + (valor[i] - '0');
  }
  return numero;
}

// YYYYMMDDHHMMSS[.sss], UTC. Read digit by digit: a big folder has one per entry.
QDateTime dataMLSD(const QByteArray& valor) {
  const QDate data(digitos(valor, 0, 4), digitos(valor, 4, 2), digitos(valor, 6, 2));
  const QTime hora(digitos(valor, 8, 2), digitos(valor, 10, 2), digitos(valor, 12, 2));
  if (!data.isValid() || !hora.isValid()) return {};
  QDateTime momento(data, hora, Qt::UTC);
  if (valor.size() > 15 && valor[14] == '.') {
    const QByteArray milesimos = valor.mid(15, 3).leftJustified(3, '0');
    if (ehNumero(milesimos)) momento = momento.addMSecs(milesimos.toInt());
  }
  return momento;
}

std::optional<TEntradaFTP> entradaMLSD(QByteArrayView linha) {
  const qsizetype espaco = linha.indexOf(' ');
  if (espaco < 0) return std::nullopt;
  TTipo tipo = TTipo::Arquivo;
  qint64 tamanho = 0;
  QDateTime modificacao;
  for (const QByteArray& fato : linha.first(espaco).toByteArray().split(';')) {
    const qsizetype igual = fato.indexOf('=');
    if (igual < 0) continue;
    const QByteArray chave = fato.first(igual).toLower();
    const QByteArray valor = fato.sliced(igual + 1);
    if (chave == "type") {
      const std::optional<TTipo> tipoFato = tipoMLSD(valor.toLower());
      if (!tipoFato) return std::nullopt;
      tipo = *tipoFato;
    } else if (chave == "size") {
      tamanho = tamanhoDe(valor);
    } else if (chave == "modify") {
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

int mesDe(QByteArrayView texto) {
  static const char* const Meses[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                      "jul", "aug", "sep", "oct", "nov", "dec"};
  const QByteArray minusculo = texto.toByteArray().toLower();
  for (int i = 0; i < 12; ++i)
    if (minusculo == Meses[i]) return i + 1;
  return 0;
}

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
    const TTipo tipo = letra == 'd' ? TTipo::Pasta : letra == 'l' ? TTipo::Link : TTipo::Arquivo;
    QByteArrayView nome = linha.sliced(palavras[i + 3].inicio);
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
  if (partes[2].size() == 2) ano += ano < 70 ? 2000 : 1900;
  return {ano, partes[0].toInt(), partes[1].toInt()};
}

QTime horaDOS(QByteArrayView texto) {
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
  const bool pasta = tamanho == "<DIR>";
  if (!data.isValid() || !hora.isValid() || (!pasta && !ehNumero(tamanho))) return std::nullopt;
  return entrada(linha.sliced(palavras[3].inicio), pasta ? TTipo::Pasta : TTipo::Arquivo,
                 pasta ? 0 : tamanhoDe(tamanho), QDateTime(data, hora, Qt::UTC));
}

}  // namespace

QList<TEntradaFTP> interpretarMLSD(QByteArrayView dados) {
  QList<TEntradaFTP> entradas;
  for (QByteArrayView linha : linhasDe(dados)) acrescentar(entradas, entradaMLSD(linha));
  return entradas;
}

QList<TEntradaFTP> interpretarLIST(QByteArrayView dados, const QDateTime& agora) {
  QList<TEntradaFTP> entradas;
  for (QByteArrayView linha : linhasDe(dados)) {
    std::optional<TEntradaFTP> lida = entradaUnix(linha, agora);
    if (!lida) lida = entradaDOS(linha);
    acrescentar(entradas, std::move(lida));
  }
  return entradas;
}
