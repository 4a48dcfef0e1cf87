/*
 * Reads the vsftpd test server's state file into plain fields, then inspects the server from
 * outside. Transfer results come from its log, which is re-read in full on each call.
 * esperarTransferencias polls transferencias, and bytesDaUltima reads the last line that
 * transferencias returns. Sessions are found and killed through /proc.
 */
#include "comum/vsftpd_teste.h"

#include <csignal>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <stdexcept>

#include "comum/estado_peer.h"

namespace {

// The parent of a process, from /proc; 0 when it is gone.
qint64 paiDe(const QString& pid) {
  QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!estado.open(QIODevice::ReadOnly)) return 0;
  const QByteArray linha = estado.readAll();
  // "pid (name) state ppid ...": the name may hold blanks, so the fields start after ')'.
  const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
  return campos.size() > 1 ? campos[1].toLongLong() : 0;
}

}  // namespace

TVsftpd::TVsftpd() {
  const TEstadoPeer estado("vsftpd", "vsftpd de teste não iniciado");
  porta = estado.porta("VSFTPD_PORTA");
  pid = estado.texto("VSFTPD_PID").toLongLong();
  usuario = estado.texto("VSFTPD_USUARIO");
  senhaUsuario = estado.texto("VSFTPD_SENHA_USUARIO");
  leitor = estado.texto("VSFTPD_LEITOR");
  senhaLeitor = estado.texto("VSFTPD_SENHA_LEITOR");
  home = estado.texto("VSFTPD_HOME");
  certificadoCA = estado.texto("VSFTPD_CA");
  log = estado.texto("VSFTPD_LOG");
  if (!porta || !pid || senhaUsuario.isEmpty() || senhaLeitor.isEmpty() || home.isEmpty() ||
      log.isEmpty())
    estado.incompleto();
}

QList<QByteArray> TVsftpd::transferencias(const char* tipo) const {
  QFile arquivo(log);
  if (!arquivo.open(QIODevice::ReadOnly)) throw std::runtime_error("log do vsftpd ilegível");
  // The colon keeps "UPLOAD" from matching inside other words; good and failed transfers both
  // carry the mark, so both are counted.
  const QByteArray marca = QByteArray(tipo) + ':';
  QList<QByteArray> linhas = arquivo.readAll().split('\n');
  linhas.removeIf([&](const QByteArray& linha) { return !linha.contains(marca); });
  return linhas;
}

void TVsftpd::esperarTransferencias(const char* tipo, qsizetype quantas) const {
  // Polls every 20 ms for at most 10 s and returns silently when time runs out; the caller's later
  // checks show any shortfall.
  QDeadlineTimer limite(10000);
  while (transferencias(tipo).size() < quantas && !limite.hasExpired()) QThread::msleep(20);
}

qint64 TVsftpd::bytesDaUltima(const char* tipo) const {
  const QList<QByteArray> linhas = transferencias(tipo);
  if (linhas.isEmpty() || !linhas.last().contains(" OK ")) return -1;
  // From "... "/path", 123 bytes, ..." the third comma field is " 123 bytes", which is trimmed and
  // cut at the blank to give 123.
  return linhas.last().split(',').at(2).trimmed().split(' ').at(0).toLongLong();
}

// The whole tree below the listener is gathered first: a session's helper is re-parented once
// its parent dies.
void TVsftpd::derrubarSessoes() const {
  QList<qint64> arvore{pid};
  bool achou = true;
  // Passes over /proc repeat until one adds nothing, so a grandchild listed before its parent is
  // caught on a later pass.
  while (achou) {
    achou = false;
    for (const QString& entrada : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool numero = false;
      const qint64 processo = entrada.toLongLong(&numero);
      if (numero && !arvore.contains(processo) && arvore.contains(paiDe(entrada))) {
        arvore << processo;
        achou = true;
      }
    }
  }
  // Index 0 is the listener itself, which is spared.
  for (qint64 sessao : arvore.mid(1)) ::kill(static_cast<pid_t>(sessao), SIGKILL);
}
