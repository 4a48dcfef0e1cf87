#pragma once

#include <QString>

// The FTP servers that tests/peers/ftp.sh starts for the test suite, as its state file describes
// them. All listen on 127.0.0.1 and share one home folder; each test process logs in as users of
// its own, whose "/" is a folder of its own below it. A missing or incomplete state file
// raises std::runtime_error, which GoogleTest reports as the test's failure.
struct TServidoresFTPTeste {
  TServidoresFTPTeste();

  quint16 portaSimples = 0;    // plain FTP with MLSD
  quint16 portaExplicito = 0;  // explicit TLS required on control and data
  quint16 portaImplicito = 0;  // implicit TLS
  quint16 portaSemMLSD = 0;    // TLS optional, no MLSD, PROT P refused
  quint16 portaOciosa = 0;     // plain FTP that drops a session idle for a second
  quint16 portaQueda = 0;      // cuts the session 1 MiB into the first transfer of each file
  quint16 portaParada = 0;     // transfers stop moving 1 MiB in, connections stay open
  quint16 portaHash = 0;  // HASH and X* hash commands; refuses to rename over a file or to "preso*"
  quint16 portaHashErrado = 0;  // the same commands, each answering a wrong value
  quint16 portaSemTamanho = 0;  // plain FTP without SIZE, nor any hash
  // plain FTP on a poor line: cuts some uploads at random offsets, refuses some logins (421) and
  // renames (450), from a fixed seed
  quint16 portaInstavel = 0;
  QString usuario, senhaUsuario;  // full rights
  QString leitor, senhaLeitor;    // read only
  QString home;                   // the process's users' folder, "/" on the servers
  // Bytes the cutting server moved for files under each folder of home, one file per folder.
  QString contagem;
  QString certificadoCA;     // signed the servers' certificate, made for "localhost" only
  QString chavePublica;      // pin of the servers' key ("sha256//...")
  QString impressaoDigital;  // SHA-256 of the servers' certificate ("AB:CD:...")
};
