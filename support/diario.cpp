/*
 * Keeps one process-wide log target behind a mutex and appends lines to it. abrir sets the file
 * and the limit. escrever formats a line, rotates the file when that line would pass the limit,
 * and appends it. conteudo and copiar read the file under the same mutex, so a read never sees
 * half a line written by this process.
 */
#include "support/diario.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include "support/excecoes.h"

namespace {

struct TEstado {
  QMutex trava;
  QString arquivo;
  qint64 limite = TDiario::LimitePadrao;
};

// The lines name servers, users and folders: the file is the user's alone.
constexpr QFile::Permissions SoDoDono = QFile::ReadOwner | QFile::WriteOwner;

TEstado& estado() {
  static TEstado unico;
  return unico;
}

// Tabs, line breaks and other control characters each become one blank, so each escrever adds one
// line.
QString semControles(QString texto) {
  for (QChar& c : texto)
    if (c.category() == QChar::Other_Control) c = u' ';
  return texto;
}

// The file past its limit becomes the older one, which goes; a failure leaves the file growing.
void girar(const QString& arquivo, qint64 limite, qint64 acrescimo) {
  // E.g. with the 4 MiB limit, a 4,194,200-byte file and a 200-byte line: 4,194,400 > 4,194,304,
  // so the file rotates before the write. A missing file counts as size 0.
  if (QFile(arquivo).size() + acrescimo <= limite) return;
  // The older copy is removed first, since QFile::rename does not overwrite an existing file.
  QFile::remove(TDiario::anterior(arquivo));
  QFile::rename(arquivo, TDiario::anterior(arquivo));
}

}  // namespace

void TDiario::abrir(const QString& arquivo, qint64 limite) {
  TEstado& e = estado();
  const QMutexLocker trava(&e.trava);
  e.arquivo = arquivo;
  e.limite = limite;
  // Versions before this one left it readable by all.
  if (!arquivo.isEmpty() && QFile::exists(arquivo)) QFile::setPermissions(arquivo, SoDoDono);
}

QString TDiario::arquivo() {
  TEstado& e = estado();
  const QMutexLocker trava(&e.trava);
  return e.arquivo;
}

void TDiario::escrever(const char* origem, const QString& texto) noexcept {
  try {
    TEstado& e = estado();
    const QMutexLocker trava(&e.trava);
    // Before abrir, or after abrir with an empty path, lines are dropped.
    if (e.arquivo.isEmpty()) return;
    const QByteArray linha =
        QStringLiteral("%1 [%2] %3 %4\n")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
            .arg(QCoreApplication::applicationPid())
            .arg(QLatin1String(origem), semControles(texto))
            .toUtf8();
    girar(e.arquivo, e.limite, linha.size());
    QFile saida(e.arquivo);
    // The owner-only mode applies only when the file is created here; an existing file keeps its
    // own mode, which abrir narrows.
    if (saida.open(QIODevice::WriteOnly | QIODevice::Append, SoDoDono)) saida.write(linha);
  } catch (...) {
    // The log is an aid: the operation goes on without the line.
  }
}

QByteArray TDiario::conteudo() {
  TEstado& e = estado();
  const QMutexLocker trava(&e.trava);
  QFile entrada(e.arquivo);
  return !e.arquivo.isEmpty() && entrada.open(QIODevice::ReadOnly) ? entrada.readAll()
                                                                   : QByteArray();
}

QString TDiario::copiar(const QString& pasta) {
  const QString origem = arquivo();
  if (origem.isEmpty())
    throw EUserException(QStringLiteral("O registro de diagnóstico não está disponível."));
  if (pasta.isEmpty())
    throw EUserException(
        QStringLiteral("Não foi possível copiar o registro de diagnóstico: sem pasta temporária."));
  // The copy takes the log's file name, and Truncate replaces an earlier copy in that folder.
  QString caminho = QDir(pasta).filePath(QFileInfo(origem).fileName());
  QFile copia(caminho);
  const QByteArray dados = conteudo();
  if (!copia.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      copia.write(dados) != dados.size() || !copia.flush())
    throw EUserException(QStringLiteral("Não foi possível copiar o registro de diagnóstico: %1")
                             .arg(copia.errorString()));
  return caminho;
}
