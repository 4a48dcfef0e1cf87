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

// Something the user must set or name is not there (a key of the deployment file, a file named
// that the folder does not hold): shown as EUserException is; the command line ends with "bad
// input".
class EFaltaEntrada : public EUserException {
 public:
  using EUserException::EUserException;
};

// The user's own folders or files cannot be made or written: shown as EUserException is; the
// command line ends with "local failure".
class EFalhaLocal : public EUserException {
 public:
  using EUserException::EUserException;
};

// The in-house library's plain exception.
class TZEVException : public Exception {
 public:
  using Exception::Exception;
};
