/*
 * Chooses the drive class for the configured kind and gives it a token file in the program's
 * folder. Each service has its own file name, so the tokens of different drives are kept in
 * separate files.
 */
#include "cloud/fabrica_nuvem.h"

#include "cloud/dropbox.h"
#include "cloud/google_drive.h"
#include "cloud/onedrive.h"

std::shared_ptr<IZEVCloudFNC> CriarCloud(TZEVCloudDriveFNC tipo, const TEnderecosNuvem& enderecos,
                                         const QString& pasta) {
  // For example, cDropbox with folder "C:/App" gives a Dropbox drive whose tokens live in
  // "C:/App/TamaskelCloudDB.tc".
  switch (tipo) {
    case TZEVCloudDriveFNC::cDropbox:
      return std::make_shared<TZEVCloudDropbox>(enderecos,
                                                pasta + QStringLiteral("/TamaskelCloudDB.tc"));
    case TZEVCloudDriveFNC::cGoogleDrive:
      return std::make_shared<TZEVCloudGoogleDrive>(enderecos,
                                                    pasta + QStringLiteral("/TamaskelCloudGD.tc"));
    case TZEVCloudDriveFNC::cOneDrive:
      return std::make_shared<TZEVCloudOneDrive>(enderecos,
                                                 pasta + QStringLiteral("/TamaskelCloudOD.tc"));
    default:
      // Only a hand-edited settings file holds another number.
      throw EUserException(QStringLiteral("Tipo de Cloud desconhecido na configuração."));
  }
}
