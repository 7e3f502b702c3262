/*
 * Holds the current sound seam in a pointer that is never null.
 */
#include "VXLibNG/VXSoundSeam.h"

namespace
{
VXSoundSeam g_silent;
VXSoundSeam* g_seam = &g_silent;
} // namespace

VXSoundSeam& VXSoundSeam::Get()
{
    return *g_seam;
}

void VXSoundSeam::Install(VXSoundSeam* seam)
{
    g_seam = seam ? seam : &g_silent;
}
