#include "share/lista_enderecos.h"

#include "support/excecoes.h"

namespace {

// Where quotes, comments and angle brackets open and close, character by character. A
// backslash escapes the next character inside quotes and comments.
class TLeitorEntrada {
 public:
  enum class Papel { Texto, Aspas, Comentario };

  // The role of the character just read; escapes and the delimiters of quotes and comments
  // belong to what they delimit.
  Papel ler(QChar c) {
    if (FEscape) {
      FEscape = false;
      return FProfundidade > 0 ? Papel::Comentario : Papel::Aspas;
    }
    if (FProfundidade > 0) {
      if (c == u'\\') FEscape = true;
      if (c == u'(') ++FProfundidade;
      if (c == u')') --FProfundidade;
      return Papel::Comentario;
    }
    if (FAspas) {
      if (c == u'\\') FEscape = true;
      if (c == u'"') FAspas = false;
      return Papel::Aspas;
    }
    if (c == u'(') {
      FProfundidade = 1;
      return Papel::Comentario;
    }
    if (c == u'"') {
      FAspas = true;
      return Papel::Aspas;
    }
    if (c == u'<') FAngulo = true;
    if (c == u'>') FAngulo = false;
    return Papel::Texto;
  }

  bool separa(QChar c) const { return !FAngulo && (c == u';' || c == u','); }
  bool fechado() const { return !FEscape && !FAspas && FProfundidade == 0; }

 private:
  bool FEscape = false;
  bool FAspas = false;
  int FProfundidade = 0;
  bool FAngulo = false;
};

// The entries as typed, split at separators outside quotes, comments and angle brackets.
QStringList entradas(const QString& lista) {
  QStringList resultado;
  TLeitorEntrada leitor;
  QString atual;
  for (const QChar c : lista) {
    if (leitor.ler(c) == TLeitorEntrada::Papel::Texto && leitor.separa(c)) {
      resultado << atual;
      atual.clear();
    } else {
      atual += c;
    }
  }
  resultado << atual;
  return resultado;
}

enum class TAnalise { Vazia, Invalida, Valida };

// The address of one entry: what the angle brackets hold, or the whole entry without comments.
TAnalise analisar(const QString& entrada, QString& endereco) {
  TLeitorEntrada leitor;
  QString texto;  // the entry with every comment turned into a space
  qsizetype abre = -1;
  qsizetype fecha = -1;
  bool comentario = false;
  for (const QChar c : entrada) {
    const TLeitorEntrada::Papel papel = leitor.ler(c);
    if (papel == TLeitorEntrada::Papel::Comentario) {
      comentario = true;
      continue;
    }
    if (comentario) texto += u' ';
    comentario = false;
    if (papel == TLeitorEntrada::Papel::Texto) {
      if (c == u')') return TAnalise::Invalida;
      if (c == u'<') {
        if (abre >= 0) return TAnalise::Invalida;
        abre = texto.size();
      }
      if (c == u'>') {
        if (abre < 0 || fecha >= 0) return TAnalise::Invalida;
        fecha = texto.size();
      }
    }
    texto += c;
  }
  if (!leitor.fechado() || (abre >= 0 && fecha < 0)) return TAnalise::Invalida;
  if (abre < 0) {
    endereco = texto.trimmed();
    return endereco.isEmpty() ? TAnalise::Vazia : TAnalise::Valida;
  }
  if (!texto.sliced(fecha + 1).trimmed().isEmpty()) return TAnalise::Invalida;
  endereco = texto.sliced(abre + 1, fecha - abre - 1).trimmed();
  return TAnalise::Valida;
}

// RFC 5322 atext, and any printable non-ASCII character (RFC 6532).
bool atext(QChar c) {
  static const QString Simbolos = QStringLiteral("!#$%&'*+-/=?^_`{|}~");
  if (c.unicode() >= 0x80) return c.isPrint() && !c.isSpace();
  return c.isLetterOrNumber() || Simbolos.contains(c);
}

bool dotAtom(const QString& texto) {
  if (texto.isEmpty()) return false;
  for (const QString& parte : texto.split(u'.')) {
    if (parte.isEmpty()) return false;
    for (const QChar c : parte)
      if (!atext(c)) return false;
  }
  return true;
}

// Spaces and control characters are refused before this, so only the quotes need checking.
bool stringEntreAspas(const QString& texto) {
  if (texto.size() < 2 || !texto.startsWith(u'"') || !texto.endsWith(u'"')) return false;
  for (qsizetype i = 1; i < texto.size() - 1; ++i) {
    if (texto[i] == u'"') return false;
    if (texto[i] == u'\\' && ++i == texto.size() - 1) return false;
  }
  return true;
}

}  // namespace

bool enderecoValido(const QString& endereco) {
  for (const QChar c : endereco)
    if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == u'<' || c == u'>') return false;
  const qsizetype arroba = endereco.lastIndexOf(u'@');
  if (arroba < 0) return false;
  const QString local = endereco.first(arroba);
  const QString dominio = endereco.sliced(arroba + 1);
  return (dotAtom(local) || stringEntreAspas(local)) && dotAtom(dominio) &&
         (dominio.contains(u'.') || dominio.compare(u"localhost", Qt::CaseInsensitive) == 0);
}

QStringList enderecosDaLista(const QString& lista) {
  QStringList enderecos;
  for (const QString& entrada : entradas(lista)) {
    QString endereco;
    const TAnalise analise = analisar(entrada, endereco);
    if (analise == TAnalise::Vazia) continue;
    if (analise == TAnalise::Invalida || !enderecoValido(endereco))
      throw Exception(QStringLiteral("Endereço de email inválido: %1").arg(entrada.trimmed()));
    if (!enderecos.contains(endereco, Qt::CaseInsensitive)) enderecos << endereco;
  }
  if (enderecos.isEmpty()) throw Exception(QStringLiteral("Nenhum destinatário informado."));
  return enderecos;
}
