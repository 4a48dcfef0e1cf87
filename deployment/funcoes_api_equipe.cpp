// TZEVFuncoesAPI: the staff marker file. Its name (a braced GUID) and its two marker lines
// (braced GUIDs in square brackets) are deployment values ([EQUIPE] ArquivoMarcador,
// MarcadorProgramador, MarcadorEquipe); the file lives in GetLocalAppDataPath.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "settings/implantacao.h"
#include "support/funcoes_api.h"
#include "support/texto1252.h"

namespace {

const QString Secao = QStringLiteral("EQUIPE");

QString caminhoMarcador(const TImplantacao& implantacao) {
  const QString nome = implantacao.valor(Secao, QStringLiteral("ArquivoMarcador"));
  const QString pasta = TZEVFuncoesAPI::GetLocalAppDataPath();
  return nome.isEmpty() || pasta.isEmpty() ? QString() : QDir(pasta).filePath(nome);
}

// UTF-8 (with or without its mark) or, failing that, Windows-1252, as the file's maker saved it.
QString decodificar(QByteArray bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  return ehUtf8Valido(bytes) ? QString::fromUtf8(bytes) : decodificarWindows1252(bytes);
}

// The lines as a text list reads them: CR LF, LF or CR end a line, and a break at the very end
// opens no further line. Empty when the file is missing or unreadable.
QStringList linhasMarcador(const TImplantacao& implantacao) {
  const QString caminho = caminhoMarcador(implantacao);
  QFile arquivo(caminho);
  if (caminho.isEmpty() || !arquivo.open(QIODevice::ReadOnly)) return {};
  QString texto = decodificar(arquivo.readAll());
  texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  if (texto.endsWith(u'\n')) texto.chop(1);
  return texto.isEmpty() && arquivo.size() == 0 ? QStringList() : texto.split(u'\n');
}

bool temMarcador(const QStringList& linhas, const QString& marcador) {
  return !marcador.isEmpty() && linhas.contains(marcador, Qt::CaseInsensitive);
}

}  // namespace

void TZEVFuncoesAPI::GetParametrosExclusivos(const TImplantacao& implantacao, bool& ParamEquipe,
                                             bool& ParamProgramador) {
  ParamEquipe = false;
  ParamProgramador = false;
  if (QCoreApplication::arguments().value(1) == QStringLiteral("UsuarioNovo")) return;
  const QStringList linhas = linhasMarcador(implantacao);
  ParamProgramador =
      temMarcador(linhas, implantacao.valor(Secao, QStringLiteral("MarcadorProgramador")));
  ParamEquipe = ParamProgramador ||
                temMarcador(linhas, implantacao.valor(Secao, QStringLiteral("MarcadorEquipe")));
}

void TZEVFuncoesAPI::GetUsuarioPadrao(const TImplantacao& implantacao, QString& usuario,
                                      QString& senha) {
  usuario.clear();
  senha.clear();
  const QStringList linhas = linhasMarcador(implantacao);
  if (linhas.size() != 3) return;
  usuario = linhas[1];
  senha = linhas[2];
}
