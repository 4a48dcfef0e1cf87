/*
 * Reads an INI file into a list of lines, each with its decoded text and its own ending bytes, so
 * that a rewrite gives back every untouched line byte for byte. The file is read as UTF-8 when
 * ehUtf8Valido accepts its bytes and as Windows-1252 otherwise; a byte-order mark is stripped on
 * reading and put back on writing. Lookups parse the lines on demand through localizar, which
 * matches section and key names without regard to case. A write checks the names, takes a lock
 * file, rereads the file, changes or inserts a single line and saves; text that Windows-1252
 * cannot hold turns the file into UTF-8.
 */
#include "settings/arquivo_ini.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStringDecoder>
#include <algorithm>

#include "support/arquivo_dono.h"
#include "support/excecoes.h"
#include "support/texto1252.h"

namespace {

constexpr QByteArrayView Bom = "\xEF\xBB\xBF";
constexpr QByteArrayView Crlf = "\r\n";

// What one line of the file holds.
struct Entrada {
  enum class Tipo { Outra, Secao, Chave } tipo = Tipo::Outra;
  QString nome;
  QString valor;
};

// A line as its bytes are: QString::fromUtf8 drops a byte-order mark that starts its input, and a
// line rewritten without it could read as a section header next time.
QString linhaUtf8(QByteArrayView conteudo) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return utf8.decode(conteudo);
}

bool entreAspas(const QString& texto) {
  return texto.size() >= 2 && texto.startsWith(u'"') && texto.endsWith(u'"');
}

Entrada analisar(const QString& linha) {
  const QString texto = linha.trimmed();
  if (texto.startsWith(u'[')) {
    const qsizetype fecha = texto.indexOf(u']');
    // A "[" with no "]" takes the rest of the line as the name, and anything after "]" is ignored:
    // for "[a] x", fecha is 2 and mid(1, 1) gives "a".
    return {Entrada::Tipo::Secao, texto.mid(1, fecha < 0 ? -1 : fecha - 1).trimmed(), {}};
  }
  const qsizetype igual = texto.indexOf(u'=');
  // No "=" (index -1) or an "=" in first place (index 0) makes the line neither key nor section,
  // as do comment lines; a line that starts with "[" never reaches this test.
  if (igual <= 0 || texto.startsWith(u';') || texto.startsWith(u'#')) return {};
  QString valor = texto.mid(igual + 1).trimmed();
  // Only one pair of outer quotes comes off, so "\"\"x\"\"" reads back as "\"x\"".
  if (entreAspas(valor)) valor = valor.mid(1, valor.size() - 2);
  return {Entrada::Tipo::Chave, texto.left(igual).trimmed(), valor};
}

bool mesmoNome(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Quotes a value that reading would otherwise change: outer blanks or outer quotes.
QString protegido(const QString& valor) {
  // For example " a" is written as "\" a\"" and "\"x\"" as "\"\"x\"\"", and reading strips exactly
  // those added quotes.
  if (valor == valor.trimmed() && !entreAspas(valor)) return valor;
  return u'"' + valor + u'"';
}

std::optional<int> inteiro(QStringView texto) {
  const bool hexa = texto.startsWith(u"0x", Qt::CaseInsensitive);
  const QStringView digitos = hexa ? texto.mid(2) : texto;
  const auto ehHexa = [](QChar c) { return QStringView(u"0123456789abcdefABCDEF").contains(c); };
  // Only digits after "0x": the number parser would also take a sign or a second prefix.
  if (hexa && (digitos.isEmpty() || !std::all_of(digitos.begin(), digitos.end(), ehHexa))) {
    return std::nullopt;
  }
  bool ok = false;
  // The decimal branch hands the text straight to toInt, so "-5" is read; a value beyond int range
  // fails and the caller falls back to its default.
  const int valor = digitos.toInt(&ok, hexa ? 16 : 10);
  return ok ? std::optional(valor) : std::nullopt;
}

bool nomeValido(const QString& nome, QStringView proibidos) {
  return !nome.isEmpty() && nome == nome.trimmed() &&
         std::none_of(proibidos.begin(), proibidos.end(),
                      [&](QChar c) { return nome.contains(c); });
}

QString falha(const QString& acao, const QString& caminho, const QString& motivo) {
  return QStringLiteral("Não foi possível %1 o arquivo %2: %3")
      .arg(acao, QDir::toNativeSeparators(caminho), motivo);
}

// A line break or a stray '=' or ']' would change the file's structure, so such names are refused.
void validar(const QString& caminho, const QString& secao, const QString& chave,
             const QString& valor) {
  // The && keeps front() from being called on an empty key, which nomeValido has already refused.
  const bool chaveOk = nomeValido(chave, u"=\r\n") && !QStringView(u";#[").contains(chave.front());
  const bool valorOk = !valor.contains(u'\r') && !valor.contains(u'\n');
  if (nomeValido(secao, u"]\r\n") && chaveOk && valorOk) return;
  throw EUserException(
      falha(QStringLiteral("gravar"), caminho,
            QStringLiteral("seção \"%1\", chave \"%2\" ou valor inválido").arg(secao, chave)));
}

// Each line's content and its own ending: "\r\n", "\n", or none on a last line without one.
QList<std::pair<QByteArrayView, QByteArrayView>> separarLinhas(QByteArrayView dados) {
  QList<std::pair<QByteArrayView, QByteArrayView>> linhas;
  while (!dados.isEmpty()) {
    const qsizetype lf = dados.indexOf('\n');
    const qsizetype tamanho = lf < 0 ? dados.size() : lf + 1;
    // Two ending bytes for CRLF, one for LF, none when the data ends without one: "a\r\nb" splits
    // into ("a", "\r\n") and ("b", "").
    const qsizetype fim = lf < 0 ? 0 : (lf > 0 && dados[lf - 1] == '\r' ? 2 : 1);
    linhas.append({dados.first(tamanho - fim), dados.sliced(tamanho - fim, fim)});
    dados = dados.sliced(tamanho);
  }
  return linhas;
}

// Another process's write of the file takes milliseconds.
constexpr int EsperaTravaMs = 10000;

QByteArray lerArquivo(const QString& caminho) {
  QFile arquivo(caminho);
  // A missing file counts as empty rather than as an error; a file that exists but cannot be
  // opened or read leaves error() set and throws.
  if (!arquivo.exists()) return {};
  QByteArray dados;
  if (arquivo.open(QIODevice::ReadOnly)) dados = arquivo.readAll();
  if (arquivo.error() != QFileDevice::NoError) {
    throw EUserException(falha(QStringLiteral("ler"), caminho, arquivo.errorString()));
  }
  return dados;
}

void gravarArquivo(const QString& caminho, const QByteArray& dados, TArquivoIni::Acesso acesso) {
  const QString motivo = GravarArquivoSeguro(caminho, dados, acesso != TArquivoIni::Acesso::Comum);
  if (!motivo.isEmpty()) throw EUserException(falha(QStringLiteral("gravar"), caminho, motivo));
}

}  // namespace

TArquivoIni::TArquivoIni(QString caminho, Acesso acesso)
    : FCaminho(std::move(caminho)), FAcesso(acesso) {
  // Reading in the constructor means a read failure throws here, before any lookup.
  carregar(lerArquivo(FCaminho));
}

void TArquivoIni::carregar(QByteArrayView dados) {
  const bool utf8 = ehUtf8Valido(dados);
  FCodificacao = utf8 ? Codificacao::Utf8 : Codificacao::Windows1252;
  FComBom = utf8 && dados.startsWith(Bom);
  if (FComBom) dados = dados.sliced(Bom.size());
  for (const auto& [conteudo, fim] : separarLinhas(dados)) {
    // Lines are split on their bytes before decoding, so each one's ending is kept exactly as
    // found.
    const QString texto = utf8 ? linhaUtf8(conteudo) : decodificarWindows1252(conteudo);
    FLinhas.append({texto, fim.toByteArray()});
  }
  const auto algumFim = [this](QByteArrayView fim) {
    return std::any_of(FLinhas.begin(), FLinhas.end(),
                       [&](const Linha& linha) { return linha.fim == fim; });
  };
  // Without a line break to follow, new lines take the profile format's own CRLF.
  FFimDeLinha = algumFim("\n") && !algumFim(Crlf) ? QByteArray("\n") : Crlf.toByteArray();
}

QString TArquivoIni::lerTexto(const QString& secao, const QString& chave,
                              const QString& padrao) const {
  return valor(secao, chave).value_or(padrao);
}

int TArquivoIni::lerInteiro(const QString& secao, const QString& chave, int padrao) const {
  const std::optional<QString> texto = valor(secao, chave);
  // A key that is present but not a valid integer (say "yes") gives the default just like a
  // missing key.
  return texto ? inteiro(*texto).value_or(padrao) : padrao;
}

bool TArquivoIni::lerBooleano(const QString& secao, const QString& chave, bool padrao) const {
  // Any nonzero integer is true, so "2" and "0x10" both read as true.
  return lerInteiro(secao, chave, padrao ? 1 : 0) != 0;
}

bool TArquivoIni::existeSecao(const QString& secao) const {
  // An empty key name never matches, so only the section's position counts.
  return localizar(secao, QString()).secao >= 0;
}

QStringList TArquivoIni::chaves(const QString& secao) const {
  const Posicao posicao = localizar(secao, QString());
  QStringList nomes;
  // Keys are taken from the header up to the next section; a name repeated with other case is
  // listed once, in its first spelling.
  for (qsizetype i = posicao.secao + 1; i < posicao.fim; ++i) {
    const Entrada entrada = analisar(FLinhas[i].texto);
    if (entrada.tipo == Entrada::Tipo::Chave &&
        !nomes.contains(entrada.nome, Qt::CaseInsensitive)) {
      nomes.append(entrada.nome);
    }
  }
  return nomes;
}

// Another process (the nightly run, a second window) may have written the file since this one
// read it: the line goes into what the file holds now, under a lock, so that neither write undoes
// the other's.
void TArquivoIni::gravarTexto(const QString& secao, const QString& chave, const QString& valor) {
  validar(FCaminho, secao, chave, valor);
  QLockFile trava(FCaminho + QStringLiteral(".lock"));
  if (!trava.tryLock(EsperaTravaMs))
    throw EUserException(falha(QStringLiteral("gravar"), FCaminho,
                               QStringLiteral("outro processo está gravando o arquivo")));
  // Discarding what was read before picks up other processes' changes, so only this one key
  // differs from the file as it now is.
  FLinhas.clear();
  carregar(lerArquivo(FCaminho));
  // salvar updates the in-memory lines only after the write succeeds; if it throws, the object
  // holds the freshly reread file.
  salvar(comLinhaGravada(secao, chave, valor));
}

void TArquivoIni::gravarInteiro(const QString& secao, const QString& chave, int valor) {
  gravarTexto(secao, chave, QString::number(valor));
}

void TArquivoIni::gravarBooleano(const QString& secao, const QString& chave, bool valor) {
  gravarTexto(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

TArquivoIni::Posicao TArquivoIni::localizar(const QString& secao, const QString& chave) const {
  Posicao posicao;
  for (qsizetype i = 0; i < FLinhas.size(); ++i) {
    const Entrada entrada = analisar(FLinhas[i].texto);
    if (entrada.tipo == Entrada::Tipo::Secao) {
      // Only the first section with the matching name is used: the next header ends the search, so
      // a later repeat of that section is never looked at.
      if (posicao.secao >= 0) {
        posicao.fim = i;
        return posicao;
      }
      if (mesmoNome(entrada.nome, secao)) posicao.secao = i;
    } else if (posicao.secao >= 0 && posicao.chave < 0 && entrada.tipo == Entrada::Tipo::Chave &&
               mesmoNome(entrada.nome, chave)) {
      posicao.chave = i;
    }
  }
  // A section that runs to the end of the file ends at the line count.
  if (posicao.secao >= 0) posicao.fim = FLinhas.size();
  return posicao;
}

std::optional<QString> TArquivoIni::valor(const QString& secao, const QString& chave) const {
  const Posicao posicao = localizar(secao, chave);
  if (posicao.chave < 0) return std::nullopt;
  return analisar(FLinhas[posicao.chave].texto).valor;
}

QList<TArquivoIni::Linha> TArquivoIni::comLinhaGravada(const QString& secao, const QString& chave,
                                                       const QString& valor) const {
  const QString linha = chave + u'=' + protegido(valor);
  const Posicao posicao = localizar(secao, chave);
  QList<Linha> linhas = FLinhas;
  if (posicao.chave >= 0) {
    linhas[posicao.chave].texto = linha;
  } else if (posicao.secao >= 0) {
    // The new line goes after the section's last non-blank line, so blank lines separating it from
    // the next section stay below it.
    inserir(linhas, ultimaNaoEmBranco(posicao) + 1, {linha});
  } else {
    inserir(linhas, linhas.size(), {u'[' + secao + u']', linha});
  }
  return linhas;
}

qsizetype TArquivoIni::ultimaNaoEmBranco(const Posicao& posicao) const {
  qsizetype i = posicao.fim - 1;
  while (i > posicao.secao && FLinhas[i].texto.trimmed().isEmpty()) --i;
  return i;
}

void TArquivoIni::inserir(QList<Linha>& linhas, qsizetype onde, const QStringList& textos) const {
  // A last line that had no ending gets one first; without it the new line would be joined to it
  // in the saved bytes.
  if (onde > 0 && linhas[onde - 1].fim.isEmpty()) linhas[onde - 1].fim = FFimDeLinha;
  for (const QString& texto : textos) linhas.insert(onde++, {texto, FFimDeLinha});
}

std::optional<QByteArray> TArquivoIni::codificar(const QList<Linha>& linhas,
                                                 Codificacao codificacao) const {
  const bool utf8 = codificacao == Codificacao::Utf8;
  // The mark goes back only when the file had one and stays UTF-8.
  QByteArray dados = utf8 && FComBom ? Bom.toByteArray() : QByteArray();
  for (const Linha& linha : linhas) {
    const std::optional<QByteArray> bytes =
        utf8 ? linha.texto.toUtf8() : codificarWindows1252(linha.texto);
    // Windows-1252 cannot hold some character of the line, so the whole encoding is refused.
    if (!bytes) return std::nullopt;
    dados += *bytes + linha.fim;
  }
  return dados;
}

void TArquivoIni::salvar(QList<Linha> linhas) {
  Codificacao codificacao = FCodificacao;
  std::optional<QByteArray> dados = codificar(linhas, codificacao);
  // UTF-8 encodes any text, so this second try always yields data; FComBom is false for a file
  // read as Windows-1252, so the file switches without a mark.
  if (!dados) dados = codificar(linhas, codificacao = Codificacao::Utf8);
  gravarArquivo(FCaminho, *dados, FAcesso);
  // State changes only after gravarArquivo returns, so a failed write leaves the lines and
  // encoding as they were.
  FLinhas = std::move(linhas);
  FCodificacao = codificacao;
}
