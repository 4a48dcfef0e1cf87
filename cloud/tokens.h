#pragma once

#include <QDateTime>
#include <QString>

// What a drive gave for the user's consent.
struct TTokens {
  QString acesso;
  QString renovacao;
  QDateTime expira;  // UTC; invalid when the service gave no lifetime

  bool vazio() const { return acesso.isEmpty() && renovacao.isEmpty(); }
  // A minute early, so a request does not start with a token about to lapse.
  bool expirado() const;
};

// A drive's token file ("TamaskelCloudDB.tc" and its siblings beside the program), section
// TOKENS; readable by its owner only and replaced whole on each write.
class TArmazemTokens {
 public:
  explicit TArmazemTokens(QString caminho) : FCaminho(std::move(caminho)) {}

  TTokens ler() const;
  void gravar(const TTokens& tokens) const;

 private:
  QString FCaminho;
};
