#include "cloud/fabrica_nuvem.h"

#include "cloud/dropbox.h"
#include "cloud/google_drive.h"

std::shared_ptr<IZEVCloudFNC> CriarCloud(TZEVCloudDriveFNC tipo, const TEnderecosNuvem& enderecos,
                                         const QString& pasta) {
  switch (tipo) {
    case TZEVCloudDriveFNC::cDropbox:
      return std::make_shared<TZEVCloudDropbox>(enderecos,
                                                pasta + QStringLiteral("/TamaskelCloudDB.tc"));
    case TZEVCloudDriveFNC::cGoogleDrive:
      return std::make_shared<TZEVCloudGoogleDrive>(enderecos,
                                                    pasta + QStringLiteral("/TamaskelCloudGD.tc"));
    default:
      throw EUserException(
          QStringLiteral("O Cloud escolhido ainda não pode ser conectado por esta versão."));
  }
}
