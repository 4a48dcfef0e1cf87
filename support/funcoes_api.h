#pragma once

#include <QString>

// Operating system services of the in-house library: environment, a TCP probe and the
// program's embedded resources.
class TZEVFuncoesAPI {
 public:
  TZEVFuncoesAPI() = delete;

  // The variable's value; empty when it is not set.
  static QString GetEnvVar(const QString& varname);
  // USERDOMAIN in upper case; kept once it is known, read again while it is empty.
  static QString GetUserDomain();
  // Whether a TCP connection to the host at APort (decimal) opens within 30 ms. Any failure,
  // a port that is not a number among them, is false.
  static bool IsPortActive(const QString& AHost, const QString& APort);
  // Writes the embedded resource ResourceId (":/recursos/<ResourceId>") to the file; does
  // nothing when the program carries no such resource. ResourceType plays no part in the lookup.
  // Raises TZEVException naming the file when it cannot be written.
  static void saveResourceToFile(const QString& ResourceId, const QString& NomeArquivoDestino,
                                 const QString& ResourceType);
};

// The size of a local file, read by opening it, so a file that cannot be read is told here.
// Raises Exception naming the file and the reason.
qint64 TamanhoArquivoLocal(const QString& caminho);
