/*
 * Builds an e-mail as MIME bytes that are handed out on demand rather than held whole. The
 * constructor assembles every header and part header up front into an ordered list of pieces:
 * literal text, optionally followed by an attachment file already opened. ler() drains that list
 * through produzir(), which hands out a piece's text and then its attachment in base64 blocks read
 * by lerAnexo(). FPendente and FPosicao keep the bytes produced but not yet copied out between
 * calls. The free helpers shape headers: they fold plain subjects at spaces, split other text into
 * encoded-words, name attachments and format the date.
 */
#include "share/mensagem_mime.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <cstring>

#include "support/excecoes.h"

namespace {

const QByteArray Crlf = QByteArrayLiteral("\r\n");
// A base64 line holds 76 characters: 57 bytes. Attachments are read a whole number of lines at a
// time.
constexpr qsizetype BytesPorLinha = 57;
// Each read fills 58368 bytes, which is 1024 full base64 lines, so only a file's last block can
// end in a partial line with padding.
constexpr qsizetype BytesPorLeitura = BytesPorLinha * 1024;
// Limits, in characters, for one RFC 2047 encoded-word and for one header line.
constexpr qsizetype MaximoPalavra = 75;
constexpr qsizetype MaximoLinha = 76;

// Splits base64 into lines of at most 76 characters, each followed by CRLF; the reserve counts 78
// per full line plus slack. For 120 bytes the chunks are 57, 57 and 6, giving lines of 76, 76 and
// 8 characters.
QByteArray base64EmLinhas(const QByteArray& dados) {
  QByteArray resultado;
  resultado.reserve(dados.size() / BytesPorLinha * 78 + 80);
  for (qsizetype i = 0; i < dados.size(); i += BytesPorLinha)
    resultado += dados.mid(i, BytesPorLinha).toBase64() + Crlf;
  return resultado;
}

// True only when every UTF-16 unit lies between space and tilde, so tabs, control characters and
// any non-ASCII rule out using a text as is; an empty text passes.
bool asciiImprimivel(const QString& texto) {
  for (const QChar c : texto)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  return true;
}

// RFC 2047 encoded-words holding whole characters: the first at most `primeiro` characters long,
// the others at most 75.
QList<QByteArray> palavrasCodificadas(const QString& texto, qsizetype primeiro) {
  // Bytes of UTF-8 that fit in a word of `tamanho` characters, rounded down to whole base64
  // groups. A limit of 75 gives (75-12)/4*3 = 45, and the 67 left on a subject's first line gives
  // 39.
  const auto capacidade = [](qsizetype tamanho) {
    return (tamanho - qsizetype{12}) / 4 * 3;  // "=?UTF-8?B?" and "?=" around base64
  };
  QList<QByteArray> palavras;
  QByteArray atual;
  const auto fechar = [&] {
    palavras << "=?UTF-8?B?" + atual.toBase64() + "?=";
    atual.clear();
  };
  for (qsizetype i = 0; i < texto.size(); ++i) {
    // A surrogate pair is taken as one character, so a word never ends with half of a UTF-8
    // sequence.
    const qsizetype unidades =
        texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate() ? 2 : 1;
    const QByteArray caractere = texto.sliced(i, unidades).toUtf8();
    i += unidades - 1;
    const qsizetype limite = capacidade(palavras.isEmpty() ? primeiro : MaximoPalavra);
    // A character that would push the current word past its limit closes that word first; the
    // emptiness check keeps a lone character from producing an empty word.
    if (!atual.isEmpty() && atual.size() + caractere.size() > limite) fechar();
    atual += caractere;
  }
  if (!atual.isEmpty() || palavras.isEmpty()) fechar();
  return palavras;
}

// Folds before spaces (each after a word, never in the first `fixo` characters) so that lines
// stay within 76 characters where the words allow.
QByteArray dobrarEmEspacos(const QByteArray& linha, qsizetype fixo) {
  QByteArray resultado;
  qsizetype inicio = 0;
  // Each pass emits one line ending just before a chosen space; that space then opens the next
  // line as folding whitespace.
  while (linha.size() - inicio > MaximoLinha) {
    qsizetype corte = -1;
    // Searching starts past `fixo`, so the header name and its own space never become a fold
    // point. A space right after another space is skipped, so a run of spaces is cut only at its
    // first.
    for (qsizetype i = std::max(inicio, fixo) + 1; i < linha.size(); ++i) {
      if (linha[i] != ' ' || linha[i - 1] == ' ') continue;
      // The last candidate within 76 characters wins; when there is none, the first one beyond is
      // taken. For example, 100 characters with spaces at 50 and 80 fold at 50, leaving a
      // 50-character second line.
      if (i - inicio > MaximoLinha) {
        if (corte < 0) corte = i;
        break;
      }
      corte = i;
    }
    // With no space left to fold at, the rest stays on one line whatever its length.
    if (corte < 0) break;
    resultado += linha.sliced(inicio, corte - inicio) + Crlf;
    inicio = corte;
  }
  return resultado + linha.sliced(inicio);
}

QString semQuebras(QString texto) {
  // Each CR and LF becomes a space, so a subject can never add header lines of its own.
  return texto.replace(u'\r', u' ').replace(u'\n', u' ');
}

QByteArray corpoEmCrlf(const QStringList& linhas) {
  QString texto = linhas.join(u'\n');
  // CRLF and lone CR both become LF before every LF becomes CRLF. So "a\r\nb\rc" ends as
  // "a\r\nb\r\nc", and no line break is doubled.
  texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  return texto.toUtf8().replace('\n', Crlf);
}

QByteArray dominioDe(const QString& endereco) {
  // The text after the last "@" is the Message-ID domain; the domain is localhost when there is no
  // "@" or nothing follows it.
  const qsizetype arroba = endereco.lastIndexOf(u'@');
  const QString dominio = arroba < 0 ? QString() : endereco.sliced(arroba + 1);
  return dominio.isEmpty() ? QByteArrayLiteral("localhost") : dominio.toUtf8();
}

// A boundary holds "=_", which base64 and encoded-words never do.
QByteArray fronteiraAleatoria() {
  // 16 bytes from the system generator, filled as four 32-bit words, become 32 hex digits after
  // the fixed prefix.
  QByteArray aleatorios(16, '\0');
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(aleatorios.data()), 4);
  return "=_Tamaskel_" + aleatorios.toHex();
}

QByteArray entreAspas(const QString& texto) {
  QByteArray resultado = texto.toUtf8();
  resultado.replace('\\', "\\\\").replace('"', "\\\"");
  return '"' + resultado + '"';
}

// Content-Type and Content-Disposition of an attachment, named after its file: a plain
// quoted-string for printable ASCII names; otherwise RFC 2231 for the file name, with an RFC 2047
// name for older clients.
QByteArray cabecalhosAnexo(const QString& caminho) {
  const QString nome = QFileInfo(caminho).fileName();
  // The type is whatever the MIME database judges for this file; an empty name gives
  // application/octet-stream.
  const QByteArray tipo = QMimeDatabase().mimeTypeForFile(caminho).name().toLatin1();
  QByteArray cabecalhos = "Content-Type: " + (tipo.isEmpty() ? "application/octet-stream" : tipo);
  if (asciiImprimivel(nome)) {
    cabecalhos += ";\r\n name=" + entreAspas(nome) + Crlf;
    cabecalhos += "Content-Disposition: attachment;\r\n filename=" + entreAspas(nome) + Crlf;
  } else {
    // name= holds encoded-words joined by spaces inside quotes, while filename* holds the name as
    // percent-encoded UTF-8 with an empty language tag.
    cabecalhos += ";\r\n name=\"" + palavrasCodificadas(nome, MaximoPalavra).join(' ') + '"' + Crlf;
    cabecalhos += "Content-Disposition: attachment;\r\n filename*=UTF-8''" +
                  QUrl::toPercentEncoding(nome) + Crlf;
  }
  // The blank line ends the part headers; the base64 content produced later follows it directly.
  return cabecalhos + "Content-Transfer-Encoding: base64\r\n\r\n";
}

QString falhaLeitura(const QString& caminho, const QString& motivo) {
  return QStringLiteral("Não foi possível ler o anexo %1: %2").arg(caminho, motivo);
}

}  // namespace

QByteArray cabecalhoAssunto(const QString& assunto) {
  const QString texto = semQuebras(assunto);
  const QByteArray nome = QByteArrayLiteral("Subject: ");
  // A printable ASCII subject is folded at spaces after "Subject: ", whose 9 characters are never
  // split.
  if (asciiImprimivel(texto)) return dobrarEmEspacos(nome + texto.toLatin1(), nome.size());
  // Other subjects become encoded-words: the first fits the 67 characters left after "Subject: ",
  // and each further word sits alone on a line that starts with a space.
  return nome + palavrasCodificadas(texto, MaximoLinha - nome.size()).join("\r\n ");
}

QByteArray dataRFC5322(const QDateTime& data) {
  // The offset is taken in minutes with the sign handled apart. For example, -3 hours gives -180,
  // written "-0300", and +5:30 gives 330, written "+0530" as 5*100+30.
  const int desvio = data.offsetFromUtc() / 60;
  const int minutos = desvio < 0 ? -desvio : desvio;
  // The C locale keeps day and month names in English whatever the system locale is.
  return QLocale::c().toString(data, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
         (desvio < 0 ? '-' : '+') +
         QByteArray::number(minutos / 60 * 100 + minutos % 60).rightJustified(4, '0');
}

TMensagemMIME::TMensagemMIME(const QString& remetente, const QString& assunto,
                             const QStringList& corpo, const QStringList& anexos,
                             const QDateTime& data) {
  const QByteArray texto = corpoEmCrlf(corpo);
  // Any "<" in the body marks it as HTML. An empty body gets a lone CRLF, so the part still ends
  // in a line break before whatever follows.
  const QByteArray parteTexto =
      "Content-Type: " + QByteArray(texto.contains('<') ? "text/html" : "text/plain") +
      "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
      (texto.isEmpty() ? Crlf : base64EmLinhas(texto));
  // From carries the sender as given, in UTF-8; the Message-ID pairs a fresh UUID with the
  // sender's domain.
  QByteArray cabecalhos = "From: " + remetente.toUtf8() + Crlf + cabecalhoAssunto(assunto) + Crlf +
                          "Date: " + dataRFC5322(data) + Crlf + "Message-ID: <" +
                          QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
                          dominioDe(remetente) + ">\r\nMIME-Version: 1.0\r\n";
  // Without attachments the message is one piece: the headers and the single text part, with no
  // boundary.
  if (anexos.isEmpty()) {
    FTrechos.push_back({cabecalhos + parteTexto, nullptr});
    return;
  }
  const QByteArray fronteira = fronteiraAleatoria();
  cabecalhos += "Content-Type: multipart/mixed;\r\n boundary=\"" + fronteira + "\"\r\n\r\n";
  // The first piece carries the headers, the opening delimiter and the whole text part. Its base64
  // lines end in CRLF, which the next delimiter needs before its dashes.
  FTrechos.push_back({cabecalhos + "--" + fronteira + Crlf + parteTexto, nullptr});
  // Each file is checked and opened here, so a missing, folder or unreadable attachment raises
  // before any byte of the message is read out.
  for (const QString& caminho : anexos) {
    auto anexo = std::make_unique<TAnexo>();
    anexo->caminho = caminho;
    const QFileInfo informacao(caminho);
    if (!informacao.exists())
      throw Exception(falhaLeitura(caminho, QStringLiteral("o arquivo não existe.")));
    if (informacao.isDir())
      throw Exception(falhaLeitura(caminho, QStringLiteral("é uma pasta, não um arquivo.")));
    anexo->arquivo = std::make_unique<QFile>(caminho);
    if (!anexo->arquivo->open(QIODevice::ReadOnly))
      throw Exception(falhaLeitura(caminho, anexo->arquivo->errorString()));
    // lerAnexo compares the bytes it reads against this size to detect a file that shrank.
    anexo->tamanho = anexo->arquivo->size();
    // The piece's text is the delimiter plus the part headers; the file's content follows once
    // produzir reaches the piece.
    FTrechos.push_back({"--" + fronteira + Crlf + cabecalhosAnexo(caminho), std::move(anexo)});
  }
  // The closing delimiter, with its trailing "--", is always the last piece.
  FTrechos.push_back({"--" + fronteira + "--\r\n", nullptr});
}

TMensagemMIME::~TMensagemMIME() = default;

qint64 TMensagemMIME::ler(char* destino, qint64 maximo) {
  qint64 copiados = 0;
  // Loops until `maximo` bytes are copied or produzir has nothing more, so fewer bytes come back
  // only at the end. FPosicao equal to FPendente's size, as at the start, means a new piece must
  // be made.
  while (copiados < maximo) {
    if (FPosicao == FPendente.size()) {
      FPendente.clear();
      FPosicao = 0;
      if (!produzir()) break;
      continue;
    }
    const qint64 quantidade = std::min(maximo - copiados, FPendente.size() - FPosicao);
    std::memcpy(destino + copiados, FPendente.constData() + FPosicao,
                static_cast<size_t>(quantidade));
    copiados += quantidade;
    FPosicao += quantidade;
  }
  return copiados;
}

// The next piece of the message into FPendente; false at the end.
bool TMensagemMIME::produzir() {
  // FTrecho indexes the current piece, and FTextoLido tells whether its text has gone out. For
  // each piece the text goes first, then attachment blocks until lerAnexo returns empty; that
  // releases the attachment and its file and moves on to the next piece.
  while (FTrecho < FTrechos.size()) {
    TTrecho& trecho = FTrechos[FTrecho];
    if (!FTextoLido) {
      FTextoLido = true;
      FPendente = trecho.texto;
      return true;
    }
    if (trecho.anexo) {
      FPendente = lerAnexo(*trecho.anexo);
      if (!FPendente.isEmpty()) return true;
      trecho.anexo.reset();
    }
    ++FTrecho;
    FTextoLido = false;
  }
  return false;
}

// The next lines of the attachment in base64; after its last, nothing. An empty file gives the
// line break that closes its empty part.
QByteArray TMensagemMIME::lerAnexo(TAnexo& anexo) {
  if (anexo.terminado) return {};
  QFile& arquivo = *anexo.arquivo;
  QByteArray bloco(BytesPorLeitura, Qt::Uninitialized);
  qsizetype cheio = 0;
  // read() may return fewer bytes than asked, so it is repeated until the block is full or the
  // file gives nothing more.
  while (cheio < bloco.size()) {
    const qint64 lidos = arquivo.read(bloco.data() + cheio, bloco.size() - cheio);
    if (lidos < 0) throw Exception(falhaLeitura(anexo.caminho, arquivo.errorString()));
    if (lidos == 0) break;
    cheio += lidos;
  }
  bloco.truncate(cheio);
  anexo.lidos += cheio;
  // A short block is the file's last; terminado makes the next call return empty, which produzir
  // takes as the attachment's end.
  if (cheio < BytesPorLeitura) {
    anexo.terminado = true;
    // Cut short while being sent: what went out is not the file.
    if (anexo.lidos < anexo.tamanho)
      throw Exception(
          falhaLeitura(anexo.caminho, QStringLiteral("o arquivo diminuiu durante o envio.")));
    if (anexo.lidos == 0) return Crlf;
  }
  // Every block but the last holds whole 57-byte lines, so the blocks together form one continuous
  // base64 text.
  return base64EmLinhas(bloco);
}
