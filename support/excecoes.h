#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of the program's exceptions: a message text for the user or the status log.
class Exception : public std::exception {
 public:
  explicit Exception(QString mensagem)
      : FMensagem(std::move(mensagem)), FUtf8(FMensagem.toUtf8()) {}

  const QString& mensagem() const noexcept { return FMensagem; }
  const char* what() const noexcept override { return FUtf8.constData(); }

 private:
  QString FMensagem;
  QByteArray FUtf8;
};

// A problem the user must see and can fix (bad input): shown captioned "Atenção".
class EUserWarning : public Exception {
 public:
  using Exception::Exception;
};

// A failure the user must see: shown captioned "Erro".
class EUserException : public Exception {
 public:
  using Exception::Exception;
};

// The in-house library's plain exception.
class TZEVException : public Exception {
 public:
  using Exception::Exception;
};
