#pragma once

#include <memory>

#include "cloud/enderecos_nuvem.h"
#include "cloud/nuvem.h"
#include "settings/configuracao.h"

// The drive of that kind, keeping its token file in `pasta` (the program's folder).
std::shared_ptr<IZEVCloudFNC> CriarCloud(TZEVCloudDriveFNC tipo, const TEnderecosNuvem& enderecos,
                                         const QString& pasta);
