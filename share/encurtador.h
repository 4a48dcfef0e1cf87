#pragma once

#include <QString>
#include <QStringList>

#include "settings/implantacao.h"

class TCancelamento;

// The maker's shortener account and host rewrite, from the deployment file's [ENCURTADOR].
struct TConfiguracaoEncurtador {
  QString url;  // scheme and host of the service; HTTPS when the scheme is left out
  QString login;
  QString chave;
  QString marcadorHost;    // found in links on the maker's primary FTP host...
  QString substitutoHost;  // ...and replaced by this, naming its public download host
  QString certificadoCA;   // an extra authority trusted besides the system's

  static TConfiguracaoEncurtador daImplantacao(const TImplantacao& implantacao);
};

// Every case-sensitive occurrence of the marker replaced; an empty marker changes nothing.
QString ReescreverHost(const QString& link, const QString& marcador, const QString& substituto);

// The reply split at commas, and only there; an item that opens with a double quote runs to its
// closing quote (a doubled quote reads as one), and text after that quote is an item of its own.
QStringList ItensResposta(const QString& corpo);

// The short link where the service's version-2 reply lays it out: the seventh of exactly eight
// items, from its 15th character, at most 100 characters, less the last three. Empty otherwise.
QString LinkDaResposta(const QString& corpo);

// Shortens download links. Each call makes its own request; nothing is cached.
class TEncurtador {
 public:
  explicit TEncurtador(TConfiguracaoEncurtador configuracao);

  // The short link, or the rewritten long link when the service fails in any way or the request
  // is cancelled through `cancelamento` (which may be null).
  QString encurtar(const QString& link, const TCancelamento* cancelamento = nullptr) const noexcept;

 private:
  QString enderecoPedido(const QString& link) const;
  // The reply body; raises on any failure of the request.
  QString pedir(const QString& endereco, const TCancelamento* cancelamento) const;

  TConfiguracaoEncurtador FConfiguracao;
};
