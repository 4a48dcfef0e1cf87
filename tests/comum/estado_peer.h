#pragma once

#include <QSettings>
#include <QString>

// The state file <TMK_DIR_PEERS>/<nome>.env that tests/peers/<nome>.sh writes, one KEY=value a
// line. A missing file raises std::runtime_error, which GoogleTest reports as the test's failure.
class TEstadoPeer {
 public:
  // naoIniciado says what is missing when the file is, e.g. "servidor SMTP de teste não iniciado".
  TEstadoPeer(const char* nome, const char* naoIniciado);

  QString texto(const char* chave) const;
  quint16 porta(const char* chave) const;  // 0 when absent
  // A path the peer wrote, as this program opens it: the Windows test programs run under Wine,
  // where the build machine's root is drive Z:.
  QString caminho(const char* chave) const;
  // Raises std::runtime_error "<file> incompleto", for a file that lacks what the reader needs.
  [[noreturn]] void incompleto() const;

 private:
  QString FArquivo;
  QSettings FEstado;
};
