/*
 * Grows an axis-aligned box by testing each new point against six running bounds, and passes those
 * bounds through a file one float at a time.
 */
#include "VXLibNG/VXGeoBoundingBox3D.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"

void VXGeoBoundingBox3D::Reset()
{
    minX = minY = minZ = 1e30f;
    maxX = maxY = maxZ = -1e30f;
}

void VXGeoBoundingBox3D::SetMins(float x, float y, float z)
{
    minX = x;
    minY = y;
    minZ = z;
}

void VXGeoBoundingBox3D::SetMaxs(float x, float y, float z)
{
    maxX = x;
    maxY = y;
    maxZ = z;
}

// Both tests run on each axis because one value can move both bounds: x = 5 on an empty box sets
// minX and maxX to 5.
void VXGeoBoundingBox3D::AddPoint(float x, float y, float z)
{
    if (x < minX)
        minX = x;
    if (x > maxX)
        maxX = x;
    if (y < minY)
        minY = y;
    if (y > maxY)
        maxY = y;
    if (z < minZ)
        minZ = z;
    if (z > maxZ)
        maxZ = z;
}

bool VXGeoBoundingBox3D::Serialize(VXFile& file)
{
    float* fields[6] = {&minX, &maxX, &minY, &maxY, &minZ, &maxZ};
    for (float* field : fields)
    {
        if (file.Serialize(field, 4) < 0)
        {
            ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s",
                        file.GetLastErrorText().c_str());
            return false;
        }
    }
    return true;
}
