/*
 * Checks local files before upload. ValidarArquivo looks first at the name for a product code or
 * backup word, then at the extension. It opens only zip and 7z archives, to look for a database
 * entry. BackupFirebird reads the fixed opening bytes of a gbak backup. ArquivoCompactado and
 * NomeCompactado decide whether an upload is compressed and what it is called. All of them share
 * extensaoArquivo's rule for extensions.
 */
#include "transfer/validacao_arquivo.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>

#include "transfer/descompactador.h"

namespace {

// Product codes of the maker's systems, its name and generic backup words.
const QStringList& tokensDoNome() {
  static const QStringList tokens =
      QStringLiteral(
          "bkp|qmrt|zev|kol|vud|pex|tav|gru|hob|jun|lorb|nek|wib|yal|dur|mok|kolweb|"
          "triweb|qen|tmkruv|fileserver|tamaskel|bix|fluxo|coz|puj")
          .split(u'|');
  return tokens;
}

bool nomeTemToken(const QString& nome) {
  // The name is lowered before matching, so tokens match in any case and anywhere inside the name,
  // as substrings.
  const QString minusculo = nome.toLower();
  for (const QString& token : tokensDoNome())
    if (minusculo.contains(token)) return true;
  return false;
}

bool ehExtensaoFiltro(const QString& ext, const QString& extensaoFiltro) {
  return !extensaoFiltro.isEmpty() && ext == extensaoFiltro;
}

std::shared_ptr<IZEVDescompactador> abrirDescompactador(const QString& caminho,
                                                        const QString& ext) {
  if (ext == QLatin1String(".7z")) return std::make_shared<TZEVDescompactador7za>(caminho);
  if (ext == QLatin1String(".zip")) return std::make_shared<TZEVDescompactadorZip>(caminho);
  return nullptr;
}

bool temBancoDeDados(IZEVDescompactador& leitor, const QString& extensaoFiltro) {
  for (const QString& entrada : leitor.listarEntradas()) {
    const QString ext = extensaoArquivo(entrada);
    if (ext == QLatin1String(".fdb") || ext == QLatin1String(".fbk") ||
        ehExtensaoFiltro(ext, extensaoFiltro))
      return true;
  }
  return false;
}

}  // namespace

QString extensaoArquivo(const QString& nome) {
  // lastIndexOf gives -1 when there is no separator, so inicioNome is then 0. For "a.b/c", ponto
  // is 1 and inicioNome is 4, so a dot inside a folder name gives an empty extension.
  const qsizetype inicioNome = qMax(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\')) + 1;
  const qsizetype ponto = nome.lastIndexOf(u'.');
  return ponto < inicioNome ? QString() : nome.mid(ponto).toLower();
}

quint8 ValidarArquivo(const QString& caminho, const QString& extensaoFiltro) {
  const QString nome = QFileInfo(caminho).fileName();
  // The name is checked first, so a badly named file never has its archive opened.
  if (!nomeTemToken(nome)) return NomeInvalido;
  const QString ext = extensaoArquivo(nome);
  if (ext == QLatin1String(".rar") || ehExtensaoFiltro(ext, extensaoFiltro)) return ArquivoValido;
  const std::shared_ptr<IZEVDescompactador> leitor = abrirDescompactador(caminho, ext);
  // A null reader means the file is not a zip or 7z (for example ".fbk"), and such a file passes.
  if (!leitor || temBancoDeDados(*leitor, extensaoFiltro)) return ArquivoValido;
  return SemBancoDeDados;
}

// gbak writes rec_burp (0), then att_backup_format (2) as a 4-byte number, low byte first; the
// formats so far are small numbers (10 for Firebird 3).
bool BackupFirebird(const QString& caminho) {
  constexpr char Cabecalho[] = {0, 2, 4};
  constexpr quint32 FormatoMaximo = 64;
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::ReadOnly)) return false;
  const QByteArray inicio = arquivo.read(7);
  // The three fixed bytes are the two record codes and then 4, the length of the number that
  // follows. For 00 02 04 0A 00 00 00, formato is 10.
  if (inicio.size() < 7 || !inicio.startsWith(QByteArrayView(Cabecalho, 3))) return false;
  const auto byte = [&](int i) { return quint32{static_cast<quint8>(inicio[i])}; };
  const quint32 formato = byte(3) | byte(4) << 8 | byte(5) << 16 | byte(6) << 24;
  return formato > 0 && formato <= FormatoMaximo;
}

bool ArquivoCompactado(const QString& nome) {
  static const QStringList compactados{QStringLiteral(".zip"), QStringLiteral(".7z"),
                                       QStringLiteral(".rar"), QStringLiteral(".gz")};
  return compactados.contains(extensaoArquivo(nome));
}

QString NomeCompactado(const QString& nome) {
  const QString arquivo = QFileInfo(nome).fileName();
  const QString semExtensao = arquivo.left(arquivo.size() - extensaoArquivo(arquivo).size());
  const QString zip = QStringLiteral(".zip");
  // For "dados.bkp", semExtensao is "dados", which has no token, so the full name is kept:
  // "dados.bkp.zip".
  return nomeTemToken(semExtensao) ? semExtensao + zip : arquivo + zip;
}
