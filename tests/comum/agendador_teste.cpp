/*
 * Puts shell scripts named systemctl, crontab and schtasks in a temporary folder at the head of
 * PATH, so code that runs those tools by name reaches them. Each script appends its name and
 * arguments to the folder's "chamadas" file, then works on files beside it: "tabela" for crontab,
 * "tarefa <nome>.xml" for schtasks.
 */
#include "comum/agendador_teste.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

#include "comum/arquivos_teste.h"

namespace {

// Each call: the tool's name and its arguments, separated by tabs, on one line.
const QByteArray Anotar =
    "d=$(dirname \"$0\")\n"
    "(printf '%s' \"$(basename \"$0\")\"; for a in \"$@\"; do printf '\\t%s' \"$a\"; done; echo) "
    ">> \"$d/chamadas\"\n";

}  // namespace

// FPathAntigo is captured before PATH changes below, so the destructor restores the caller's exact
// value.
TFerramentasAgendamento::TFerramentasAgendamento(bool systemdResponde)
    : FPathAntigo(qgetenv("PATH")) {
  // Exits with the chosen status only when the second argument is show-environment; any other call
  // succeeds.
  gravarFerramenta(QStringLiteral("systemctl"), "[ \"$2\" = show-environment ] && exit " +
                                                    QByteArray(systemdResponde ? "0" : "1") +
                                                    "\nexit 0\n");
  // -l prints the table or, with no file, fails with status 1; - replaces the table with standard
  // input; anything else exits 2.
  gravarFerramenta(
      QStringLiteral("crontab"),
      "case \"$1\" in\n"
      "  -l) [ -f \"$d/tabela\" ] || { echo \"no crontab for $(id -un)\" >&2; exit 1; }\n"
      "      cat \"$d/tabela\" ;;\n"
      "  -) cat > \"$d/tabela\" ;;\n"
      "  *) exit 2 ;;\n"
      "esac\n");
  // /Create takes the XML from the third argument and the name from the fifth; /Query and /Delete
  // take the name from the third.
  gravarFerramenta(
      QStringLiteral("schtasks"),
      "case \"$1\" in\n"
      "  /Create) cp \"$3\" \"$d/tarefa $5.xml\" ;;\n"
      "  /Query) [ -f \"$d/tarefa $3.xml\" ] ;;\n"
      "  /Delete) rm \"$d/tarefa $3.xml\" 2>/dev/null || { echo 'ERRO: tarefa inexistente' >&2; "
      "exit 1; } ;;\n"
      "esac\n");
  qputenv("PATH", QFile::encodeName(FPasta.path()) + ':' + FPathAntigo);
}

TFerramentasAgendamento::~TFerramentasAgendamento() {
  qputenv("PATH", FPathAntigo);
}

void TFerramentasAgendamento::gravarFerramenta(const QString& nome, const QByteArray& corpo) const {
  const QString arquivo = FPasta.filePath(nome);
  GravarArquivo(arquivo, "#!/bin/sh\n" + Anotar + corpo);
  QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList TFerramentasAgendamento::tabela() const {
  const QString arquivo = FPasta.filePath(QStringLiteral("tabela"));
  if (!QFile::exists(arquivo)) return {};
  QStringList linhas = QString::fromUtf8(LerArquivo(arquivo)).split(u'\n');
  // The file ends in a newline, so "a\nb\n" splits to [a, b, ""], trimmed to [a, b].
  if (linhas.last().isEmpty()) linhas.removeLast();
  return linhas;
}

void TFerramentasAgendamento::gravarTabela(const QStringList& linhas) const {
  GravarArquivo(FPasta.filePath(QStringLiteral("tabela")), (linhas.join(u'\n') + u'\n').toUtf8());
}

QList<QStringList> TFerramentasAgendamento::chamadas(const QString& ferramenta) const {
  const QString arquivo = FPasta.filePath(QStringLiteral("chamadas"));
  QList<QStringList> lista;
  if (!QFile::exists(arquivo)) return lista;
  for (const QString& linha : QString::fromUtf8(LerArquivo(arquivo)).split(u'\n')) {
    QStringList partes = linha.split(u'\t');
    // The empty line after the last newline yields an empty name, which matches no tool.
    if (partes.takeFirst() == ferramenta) lista << partes;
  }
  return lista;
}

QByteArray TFerramentasAgendamento::xmlTarefa(const QString& nome) const {
  const QString arquivo = FPasta.filePath(QStringLiteral("tarefa %1.xml").arg(nome));
  return QFile::exists(arquivo) ? LerArquivo(arquivo) : QByteArray();
}

QString ComandoDaLinhaCron(const QString& linha) {
  const QRegularExpressionMatch campos =
      QRegularExpression(QStringLiteral("^(?:\\S+\\s+){5}(.*)$")).match(linha);
  if (!campos.hasMatch()) throw std::runtime_error("linha do crontab sem os cinco campos");
  const QString resto = campos.captured(1);
  QString comando;
  // Example: "0 3 * * * a \%b%c" leaves "a \%b%c" and gives "a %b": the escape becomes % and the
  // bare % stops the loop.
  for (qsizetype i = 0; i < resto.size(); ++i) {
    if (resto[i] == u'\\' && i + 1 < resto.size() && resto[i + 1] == u'%') {
      comando += u'%';
      ++i;
    } else if (resto[i] == u'%') {
      break;
    } else {
      comando += resto[i];
    }
  }
  return comando;
}
