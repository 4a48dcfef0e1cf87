#pragma once

#include <QString>

#include "settings/configuracao.h"

class IAgendador;
class TImplantacao;

// What a run that sent its file and checked it keeps as its result.
inline constexpr QLatin1String ResultadoConferido("conferido");

// The nightly upload's steps that need no network: saving its page, which makes or removes the
// system's job, and, in the scheduled run, choosing the file and keeping how it went.

// Checks the values, then makes the job (switched on) or removes it (switched off, having been
// on), and only then writes them: a job the system refused leaves the settings as they were.
void SalvarEnvioAutomatico(const TEnvioAutomatico& envio, const QString& programa,
                           IAgendador& agendador, const TArquivoConfiguracao& configuracao);

// The newest file of the folder whose name matches the pattern, never a symbolic link (it could
// name any file of the computer). Raises EFalhaUsuario
// (EntradaInvalida) when the upload is switched off or no file matches.
QString ArquivoMaisNovo(const TEnvioAutomatico& envio);

// Raises EFalhaUsuario (EntradaInvalida) for a file the nightly run must not put in place of the
// last good copy: an empty one, or one that is neither a Firebird backup (gbak's header) nor an
// archive (whose look inside is the upload's own check).
void ConferirBackupNoturno(const QString& arquivo);

// Whether the last run (`ultimo`) sent this file, checked, and the file has not changed since.
bool EnviadoSemMudanca(const QString& arquivo, const TUltimoEnvio& ultimo);

// Keeps how the run went, now: `resultado` is "conferido" or what went wrong, `destino` the host
// the file went to (empty when it went nowhere), `tentativas` the attempts it took.
TUltimoEnvio RegistrarUltimoEnvio(const TArquivoConfiguracao& configuracao, const QString& arquivo,
                                  const QString& resultado, const QString& destino = {},
                                  int tentativas = 1);
// What the window says at start about a nightly upload that is on: its last run failed, or the
// last run is more than two days before `agora` (the computer was off, the job gone). Empty when
// all is well, when it is off, or when no run was recorded yet.
QString AvisoEnvioAutomatico(const TEnvioAutomatico& envio, const TUltimoEnvio& ultimo,
                             const QDateTime& agora);
// The short message support gets when a run failed: which computer and user, the file, when, to
// which destination, and why; never the file itself nor a secret.
QStringList LinhasAvisoSuporte(const TUltimoEnvio& envio, const TEnvioAutomatico& configuracao);
// Sends it from the direct e-mail's mailbox ([SMTP] EmailFTP) to the maker's general one
// ([SMTP] EmailGeral). Raises EUserException with the server's reason when it is not taken.
void AvisarSuporte(const TUltimoEnvio& envio, const TEnvioAutomatico& configuracao,
                   const TImplantacao& implantacao);
// "Último envio: 12/12/2026 23:00, qmrt_backup.fbk, 812,4 MB, conferido em ftp.exemplo.com.br"
// (with ", 3 tentativas" when it took more than one), in the user's regional format.
QString TextoUltimoEnvio(const TUltimoEnvio& envio);
