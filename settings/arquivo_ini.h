#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A Windows profile (ini) file. The file is read once on construction; every write saves it at
// once and atomically, changing only the line written. Section and key names ignore case and the
// first match wins; names and values are trimmed, and a value in double quotes loses them.
//
// Encoding: a file that is valid UTF-8 is read as UTF-8 (a leading BOM is skipped and kept on
// write); any other file is read as Windows-1252. A write keeps the file's encoding, but when a
// Windows-1252 file gets a character that code page cannot hold, the whole file is re-encoded to
// UTF-8 rather than lose it. New files are UTF-8 without BOM, with CRLF line endings.
//
// Failures to read an existing file or to write one raise EUserException.
class TArquivoIni {
 public:
  // SomenteDono: every file written is readable and writable by its owner only.
  enum class Acesso { Comum, SomenteDono };

  explicit TArquivoIni(QString caminho, Acesso acesso = Acesso::Comum);

  QString lerTexto(const QString& secao, const QString& chave,
                   const QString& padrao = QString()) const;
  // Decimal, or hexadecimal after "0x"; the default when unreadable or beyond 32 bits.
  int lerInteiro(const QString& secao, const QString& chave, int padrao) const;
  // True for any non-zero integer.
  bool lerBooleano(const QString& secao, const QString& chave, bool padrao) const;
  bool existeSecao(const QString& secao) const;
  QStringList chaves(const QString& secao) const;

  void gravarTexto(const QString& secao, const QString& chave, const QString& valor);
  void gravarInteiro(const QString& secao, const QString& chave, int valor);
  void gravarBooleano(const QString& secao, const QString& chave, bool valor);

 private:
  enum class Codificacao { Utf8, Windows1252 };

  struct Linha {
    QString texto;
    QByteArray fim;  // the line's own ending; empty on a last line without one
  };

  // Line indexes of a section's header, of the line after the section and of a key in it;
  // -1 when absent.
  struct Posicao {
    qsizetype secao = -1;
    qsizetype fim = -1;
    qsizetype chave = -1;
  };

  void carregar(QByteArrayView dados);
  Posicao localizar(const QString& secao, const QString& chave) const;
  std::optional<QString> valor(const QString& secao, const QString& chave) const;
  QList<Linha> comLinhaGravada(const QString& secao, const QString& chave,
                               const QString& valor) const;
  qsizetype ultimaNaoEmBranco(const Posicao& posicao) const;
  void inserir(QList<Linha>& linhas, qsizetype onde, const QStringList& textos) const;
  std::optional<QByteArray> codificar(const QList<Linha>& linhas, Codificacao codificacao) const;
  void salvar(QList<Linha> linhas);

  QString FCaminho;
  Acesso FAcesso;
  Codificacao FCodificacao = Codificacao::Utf8;
  bool FComBom = false;
  QByteArray FFimDeLinha;
  QList<Linha> FLinhas;
};
