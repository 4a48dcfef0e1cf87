#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include "support/plataforma/windows_apenas.h"

class TImplantacao;

// The site urlSite names.
enum TZEVDownloadServidor { tamaskel_Principal, tamaskel_Alternativo };

// Operating system services of the in-house library: environment and paths, network probes,
// processes, services, the registry, files and folders, and the staff marker file. Operations
// that only Windows has raise TZEVException ("não suportado neste sistema") elsewhere; every
// other failure of the system is raised as TZEVException too, unless an operation says otherwise.
// The operations that read the deployment file (FTPTamaskel.deploy) are in the library
// deployment.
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

  // The getters below keep a value once it is not empty (see LerValorAmbiente for the sources).
  // The first IPv4 address of an interface that is up and not loopback.
  static QString GetIpAdress();
  // Raises TZEVException "diretório arquivos de programas não encontrado" when it is unknown.
  static QString GetProgFilesPath();
  static QString GetUserName();
  static QString GetTempPath();
  static QString GetDesktopPath();
  static QString GetComputerName();
  static QString GetLocalAppDataPath();

  // Windows: writes the machine-wide variable, sets it in this process and tells the running
  // programs; false when the machine's environment key cannot be opened.
  static bool SetGlobalEnvironment(const QString& varname, const QString& varvalue);

  // The first of the maker's hosts that answers (deployment's FTP hosts and fixed addresses, on
  // ports 8443 and 5665, one second each), kept for the next call; empty when none answers.
  static QString GetIPTamaskelOnline(const TImplantacao& implantacao);
  // Whether the system has a network connection and the URL's host accepts a TCP connection
  // within a few seconds; an empty URL means the maker's download site. True at once where
  // navegadorCompativelSO is false.
  static bool HasInternetConnection(const TImplantacao& implantacao, const QString& url);
  // The maker's download site when it answers testarConexao and is the one asked for, otherwise
  // the second site (deployment's [WEB] UrlSiteDownload and UrlSiteAlternativo).
  static QString urlSite(const TImplantacao& implantacao, TZEVDownloadServidor servidor);
  // Whether an HTTP GET of url + "/ZEV/versao/Download.csv" succeeds within a few seconds.
  static bool testarConexao(const QString& url);
  // False on systems whose product name holds "XP".
  static bool navegadorCompativelSO();

  // Starts the program with its parameters (a path with blanks is safe); waits for its end when
  // asked, without limit. Whether it started.
  static bool abreExe(const QString& exe, const QString& params, bool mostrar, bool esperar);
  // The first running process of that executable name (letter case ignored); 0 when none.
  static quint32 findProcess(const QString& processname);
  static quint32 findProcessCount(const QString& processname);
  // Raises TZEVException when there is no such process.
  static QString findProcessCommandLine(quint32 processId);
  // Ends every process of that executable (whole path when sfile names a folder, else the file
  // name; letter case ignored); whether at least one was ended.
  static bool terminaProcesso(const QString& sfile);
  // Empty when there is no such process.
  static QList<quint32> GetThreadsList(quint32 PID);
  static bool isComputer64Bits();
  // A TCP connection to the dotted IPv4 address, without name resolution, bounded to a few
  // seconds.
  static bool isPortTCPOpen(quint16 dwPort, const QByteArray& ipAddressStr);

  // Windows only.
  static bool disqueteNoDrive(QChar drive);
  static bool exeAberto(const QString& sclasse, const QString& snome);
  static bool serviceStart(const QString& machine, const QString& service);
  static bool serviceStop(const QString& machine, const QString& service);
  static plataforma::TAlcaServico GetServiceHandle(const QString& ComputerName,
                                                   const QString& ServiceName);
  // Whether Windows accepted the request.
  static bool winExit(int flags);
  // Appends every service of the type and state; false when the manager cannot be opened.
  static bool GetServiceList(const QString& machine, quint32 dwServiceType, quint32 dwServiceState,
                             QStringList& slServicesList);
  static bool findService(const QString& ServiceName);
  static void setServiceDescription(const QString& ServiceName, const QString& Description);
  static QString getServiceDescription(const QString& ServiceName);

  // Copies into a temporary file beside Destino, renamed over it only when the whole source was
  // copied: a failed copy leaves the old destination as it was. Whether every byte was copied.
  static bool ZEVCopyFile(const QString& Fonte, const QString& Destino);
  // Move every entry of the folder, or the folder itself, to the recycle bin (freedesktop trash
  // off Windows), without asking.
  static void ClearDirectory(const QString& dir);
  static void MoveDirToTrash(const QString& dir);
  // Deletes the folder and everything in it, without the recycle bin.
  static void RemoveDirectory(const QString& dir);

  // Staff marker file, named by the deployment ([EQUIPE]) and kept in GetLocalAppDataPath.
  // Both false unless the file holds a marker line (whole, letter case ignored) and the first
  // command-line parameter is not "UsuarioNovo"; a programmer counts as staff.
  static void GetParametrosExclusivos(const TImplantacao& implantacao, bool& ParamEquipe,
                                      bool& ParamProgramador);
  // Its second and third lines when it has exactly three; both empty otherwise.
  static void GetUsuarioPadrao(const TImplantacao& implantacao, QString& usuario, QString& senha);
};

// The size of a local file, read by opening it, so a file that cannot be read is told here.
// Raises Exception naming the file and the reason.
qint64 TamanhoArquivoLocal(const QString& caminho);
