#pragma once

#include <QDir>
#include <QString>

#include "comum/firebird_teste.h"
#include "settings/arquivo_ini.h"

// A client's installation as the program finds it beside itself, written into the folders a test
// chooses: the window's tests use the test program's own folder, the command line's a copy of the
// program.

// The accounting system (qmrt.ini in `pastaPrograma`), its database under `pastaDados`, its client
// in São João d'Aliança.
inline void InstalarClienteQMRT(const TServidorFirebirdTeste& banco, const QString& pastaPrograma,
                                const QString& pastaDados) {
  QDir().mkpath(pastaDados + QStringLiteral("/ARQ2024"));
  banco.criarBanco(pastaDados + QStringLiteral("/ARQ2024/QMRT2024.FDB"),
                   {"create table cadcli (empresa integer, cid varchar(60), est varchar(2))",
                    "create table TABEMPRESA (EMPRESA integer, TIPO integer)",
                    "insert into cadcli values (1, 'São João d''Aliança', 'GO')",
                    "insert into TABEMPRESA values (1, 1)"});
  TArquivoIni ini(QDir(pastaPrograma).filePath(QStringLiteral("qmrt.ini")));
  ini.gravarTexto(QStringLiteral("QMRT"), QStringLiteral("Servidor"),
                  QStringLiteral("127.0.0.1/%1").arg(banco.porta()));
  ini.gravarTexto(QStringLiteral("QMRT"), QStringLiteral("Caminho_Base_Dados"), pastaDados + u'/');
  ini.gravarTexto(QStringLiteral("QMRT"), QStringLiteral("Ano"), QStringLiteral("2024"));
}

// The user's own FTP server in the settings file, passive mode.
inline void GravarFTPExterno(const QString& configuracao, const QString& host, quint16 porta,
                             const QString& usuario, const QString& senha) {
  TArquivoIni ini(configuracao);
  ini.gravarTexto(QStringLiteral("FTP"), QStringLiteral("URL"), host);
  ini.gravarInteiro(QStringLiteral("FTP"), QStringLiteral("PORTA"), porta);
  ini.gravarTexto(QStringLiteral("FTP"), QStringLiteral("USUARIO"), usuario);
  ini.gravarTexto(QStringLiteral("FTP"), QStringLiteral("SENHA"), senha);
  ini.gravarBooleano(QStringLiteral("FTP"), QStringLiteral("MODOPASSIVO"), true);
}

// The maker's servers as the deployment file names them.
inline void GravarFTPFabricante(const QString& implantacao, const QString& host,
                                const QString& alternativo, const QString& usuario,
                                const QString& senha, const QString& certificadoCA) {
  TArquivoIni ini(implantacao);
  ini.gravarTexto(QStringLiteral("FTP"), QStringLiteral("Host"), host);
  ini.gravarTexto(QStringLiteral("FTP"), QStringLiteral("HostAlternativo"), alternativo);
  ini.gravarTexto(QStringLiteral("FTP"), QStringLiteral("Usuario"), usuario);
  ini.gravarTexto(QStringLiteral("FTP"), QStringLiteral("Senha"), senha);
  ini.gravarTexto(QStringLiteral("FTP"), QStringLiteral("CertificadoCA"), certificadoCA);
}
