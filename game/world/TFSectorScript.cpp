#include "game/world/TFSectorScript.h"

#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"

void TFSectorScript::Load(VXFile& file, TFFastFindGrid& grid, bool scriptsEnabled)
{
    TFHunkReader in(file);
    LoadPolygon(file, false);
    // Zone outlines are tested with their vertices raised by this hair.
    VXGeoArrayPolygon2D raised;
    box.Invalidate();
    for (u32 i = 0; i < polygon.GetCount(); ++i)
    {
        const VXGeoPoint2D v(polygon.GetVertex(i).x, polygon.GetVertex(i).y + 0.000348367f);
        raised.AddVertex(v);
        if (box.IsValid())
            box.AddPoint(v);
        else
            box = VXGeoBoundingBox2D(v);
    }
    polygon = raised;
    polygon.GetConvexity();
    areaId = in.U16();
    const u16 l = in.U16();
    TFHunkReader::CheckLayer(l, grid.GetLayerCount(), "script zone");
    layer = static_cast<i16>(l);
    script.flag = in.U8();
    if (script.flag)
    {
        const u16 n = in.U16();
        in.CheckCount(n, 1, "class name characters");
        className.resize(n);
        for (u16 i = 0; i < n; ++i)
            className[i] = static_cast<char>(in.U8());
        const size_t nul = className.find('\0');
        if (nul != std::string::npos)
            className.resize(nul);
    }
    if (!scriptsEnabled)
        script.flag = 0;
}
