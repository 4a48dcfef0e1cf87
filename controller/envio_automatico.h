#pragma once

#include <QString>

#include "settings/configuracao.h"

class IAgendador;

// What a run that sent its file and checked it keeps as its result.
inline constexpr QLatin1String ResultadoConferido("conferido");

// The nightly upload's steps that need no network: saving its page, which makes or removes the
// system's job, and, in the scheduled run, choosing the file and keeping how it went.

// Checks the values, then makes the job (switched on) or removes it (switched off, having been
// on), and only then writes them: a job the system refused leaves the settings as they were.
void SalvarEnvioAutomatico(const TEnvioAutomatico& envio, const QString& programa,
                           IAgendador& agendador);

// The newest file of the folder whose name matches the pattern. Raises EFalhaUsuario
// (EntradaInvalida) when the upload is switched off or no file matches.
QString ArquivoMaisNovo(const TEnvioAutomatico& envio);

// Whether the last run sent this file, checked, and the file has not changed since.
bool EnviadoSemMudanca(const QString& arquivo);

// Keeps how the run went, now: `resultado` is "conferido" or what went wrong, `destino` the host
// the file went to (empty when it went nowhere).
TUltimoEnvio RegistrarUltimoEnvio(const QString& arquivo, const QString& resultado,
                                  const QString& destino = {});
// What the window says at start about a nightly upload that is on: its last run failed, or the
// last run is more than two days before `agora` (the computer was off, the job gone). Empty when
// all is well, when it is off, or when no run was recorded yet.
QString AvisoEnvioAutomatico(const TEnvioAutomatico& envio, const TUltimoEnvio& ultimo,
                             const QDateTime& agora);
// "Último envio: 12/12/2026 23:00, qmrt_backup.fbk, 812,4 MB, conferido em ftp.exemplo.com.br", in
// the user's regional format.
QString TextoUltimoEnvio(const TUltimoEnvio& envio);
