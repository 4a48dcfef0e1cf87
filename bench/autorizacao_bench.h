#pragma once

#include <QString>

class IZEVCloudFNC;

// Connects the drive as the program does, unattended: its stored tokens, else the browser's
// consent, where curl (trusting `certificadoCA`) follows the stand-in's consent page back to the
// program while the program answers it from its event loop. Raises std::runtime_error (or the
// drive's error) when no authorization comes back.
void ConectarDriveDoBench(IZEVCloudFNC& drive, const QString& certificadoCA);
