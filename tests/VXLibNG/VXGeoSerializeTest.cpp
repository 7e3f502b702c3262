/*
 * Tests how the geometry types write themselves to a binary file and read themselves back. One
 * Serialize method does both, and the mode in which the VXFile was opened decides the direction.
 * Each test writes through the fixture's Write, checks size and field order in the raw bytes, then
 * reads into fresh objects. OpenTruncated then replaces the file with a shortened copy, to show
 * that a failed read returns false and what it leaves in the object.
 */
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoBoundingBox3D.h"
#include "VXLibNG/VXGeoPlane3D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXGeoVector3D.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The 4-byte little-endian float at a byte offset of a written file.
float FloatAt(const std::string& bytes, size_t offset)
{
    // Copying the bytes avoids reading a float through a pointer that may not be aligned. The
    // offset plus 4 must not exceed the size, which is why the tests assert the size first.
    float f;
    std::memcpy(&f, bytes.data() + offset, 4);
    return f;
}

// The tests work on one file name in a temporary directory that belongs to the fixture, so a new
// Write or OpenTruncated replaces the earlier content.
class GeoArchive : public ::testing::Test
{
protected:
    std::string Path() const { return m_dir / "geo.bin"; }

    // Writes through `write`, returns the file's bytes.
    template <class F> std::string Write(F write)
    {
        VXFile out;
        // EXPECT is used because gtest's ASSERT macros return without a value, which does not
        // compile in a function that returns a string.
        EXPECT_EQ(out.Open(Path(), VXFILE_WRITE), 0);
        write(out);
        // The file is closed before it is read back, so the returned string holds the complete
        // output.
        EXPECT_EQ(out.Close(), VXFILE_OK);
        return TempDir::Read(Path());
    }

    // Opens the file for reading, holding only the first `keep` bytes of `bytes`.
    void OpenTruncated(VXFile& in, const std::string& bytes, size_t keep)
    {
        m_dir.Write("geo.bin", bytes.substr(0, keep));
        ASSERT_EQ(in.Open(Path(), VXFILE_READ), 0);
    }

    TempDir m_dir;
};

} // namespace

TEST_F(GeoArchive, PointsAndVectorsRoundTrip)
{
    VXGeoPoint2D p(1.5f, -2.25f);
    VXGeoVector2D v(3.0f, 0.57357645f);
    std::string bytes = Write(
        [&](VXFile& f)
        {
            EXPECT_TRUE(p.Serialize(f));
            EXPECT_TRUE(v.Serialize(f));
        });
    // Two floats of 4 bytes for the point and two for the vector, with no header or padding.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(FloatAt(bytes, 0), 1.5f);
    EXPECT_EQ(FloatAt(bytes, 4), -2.25f);

    VXFile in;
    ASSERT_EQ(in.Open(Path(), VXFILE_READ), 0);
    VXGeoPoint2D q;
    VXGeoVector2D w;
    EXPECT_TRUE(q.Serialize(in));
    EXPECT_TRUE(w.Serialize(in));
    EXPECT_EQ(q, p);
    EXPECT_EQ(w, v);

    // A failed read of x leaves y untouched; a failed read of y keeps the x just read.
    VXFile shortFile;
    // Two bytes are half of x, so not even the first field can be read.
    OpenTruncated(shortFile, bytes, 2);
    VXGeoPoint2D r(9, 9);
    EXPECT_FALSE(r.Serialize(shortFile));
    EXPECT_EQ(r, VXGeoPoint2D(9, 9));
    EXPECT_EQ(shortFile.Close(), VXFILE_OK);
    // Six bytes hold all of x and half of y: x becomes 1.5 while y keeps its 9.
    OpenTruncated(shortFile, bytes, 6);
    EXPECT_FALSE(r.Serialize(shortFile));
    EXPECT_EQ(r, VXGeoPoint2D(1.5f, 9));
}

TEST_F(GeoArchive, BoundingBoxesRoundTripWithTheirFlag)
{
    VXGeoBoundingBox2D box(1, 2, 30, 40);
    VXGeoBoundingBox2D invalid(5, 6, 7, 8);
    // Invalidating clears the flag but keeps the coordinates, and they are written all the same.
    invalid.Invalidate();
    std::string bytes = Write(
        [&](VXFile& f)
        {
            EXPECT_TRUE(box.Serialize(f));
            EXPECT_TRUE(invalid.Serialize(f));
        });
    // A box takes 17 bytes, four floats and a flag byte, so the flags sit at offsets 16 and 33.
    ASSERT_EQ(bytes.size(), 34u);
    EXPECT_EQ(FloatAt(bytes, 0), 1.0f);  // min.x
    EXPECT_EQ(FloatAt(bytes, 4), 2.0f);  // min.y
    EXPECT_EQ(FloatAt(bytes, 8), 30.0f); // max.x
    EXPECT_EQ(FloatAt(bytes, 12), 40.0f);
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[33], 0);

    VXFile in;
    ASSERT_EQ(in.Open(Path(), VXFILE_READ), 0);
    // The second box starts out with coordinates of its own, so the read has to overwrite both
    // these and the flag.
    VXGeoBoundingBox2D a, b(0, 0, 1, 1);
    EXPECT_TRUE(a.Serialize(in));
    EXPECT_TRUE(b.Serialize(in));
    EXPECT_TRUE(a.IsValid());
    EXPECT_FALSE(a != box);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.min, VXGeoPoint2D(5, 6));
    EXPECT_EQ(in.Close(), VXFILE_OK);

    VXFile shortFile;
    OpenTruncated(shortFile, bytes, 16);
    VXGeoBoundingBox2D c;
    EXPECT_FALSE(c.Serialize(shortFile)); // the flag byte is missing
    // The four floats were complete and are already stored, so after a failure the box holds new
    // coordinates with its old flag.
    EXPECT_EQ(c.max, VXGeoPoint2D(30, 40));
    EXPECT_FALSE(c.IsValid());
}

TEST_F(GeoArchive, VectorsIn3DReportFailedReads)
{
    VXGeoVector3D v(1, -2, 3.5f);
    std::string bytes = Write([&](VXFile& f) { EXPECT_TRUE(v.Serialize(f)); });
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(FloatAt(bytes, 8), 3.5f);

    VXFile in;
    ASSERT_EQ(in.Open(Path(), VXFILE_READ), 0);
    VXGeoVector3D w;
    EXPECT_TRUE(w.Serialize(in));
    EXPECT_EQ(w.x, 1);
    EXPECT_EQ(w.y, -2);
    EXPECT_EQ(w.z, 3.5f);
    EXPECT_FALSE(w.Serialize(in)); // nothing left to read
    EXPECT_EQ(in.Close(), VXFILE_OK);

    VXFile shortFile;
    // Eight bytes cover x and y; z cannot be read and keeps its 7.
    OpenTruncated(shortFile, bytes, 8);
    VXGeoVector3D partial(7, 7, 7);
    EXPECT_FALSE(partial.Serialize(shortFile));
    EXPECT_EQ(partial.y, -2);
    EXPECT_EQ(partial.z, 7);
}

TEST_F(GeoArchive, PlanesKeepTheirFieldOrder)
{
    VXGeoPlane3D plane;
    plane.Set(VXGeoVector3D(0, 0, 1), VXGeoVector3D(1, 0, 2), VXGeoVector3D(0, 1, 1));
    plane.Compute();
    std::string bytes = Write([&](VXFile& f) { EXPECT_TRUE(plane.Serialize(f)); });
    // Six vectors of 12 bytes make 72, and the four floats after them bring it to 88.
    ASSERT_EQ(bytes.size(), 88u);
    // p1, p2, normal, p0, edge1, edge2, then a, b, c, d.
    const float expected[] = {plane.p1.x,    plane.p1.y,     plane.p1.z,     plane.p2.x,     plane.p2.y,
                              plane.p2.z,    plane.normal.x, plane.normal.y, plane.normal.z, plane.p0.x,
                              plane.p0.y,    plane.p0.z,     plane.edge1.x,  plane.edge1.y,  plane.edge1.z,
                              plane.edge2.x, plane.edge2.y,  plane.edge2.z,  plane.a,        plane.b,
                              plane.c,       plane.d};
    for (size_t i = 0; i < 22; ++i)
        EXPECT_EQ(FloatAt(bytes, i * 4), expected[i]) << "float " << i;

    VXFile in;
    ASSERT_EQ(in.Open(Path(), VXFILE_READ), 0);
    VXGeoPlane3D copy;
    EXPECT_TRUE(copy.Serialize(in));
    // The derived values are stored as well, so the copy can answer without a call to Compute.
    EXPECT_EQ(copy.GetZ(3, 7), plane.GetZ(3, 7));
    EXPECT_EQ(copy.d, plane.d);
    EXPECT_EQ(copy.edge2.y, plane.edge2.y);
    EXPECT_EQ(in.Close(), VXFILE_OK);

    // A failure inside one of the six vectors now ends the routine with false.
    for (size_t keep : {10u, 40u, 80u})
    {
        // The cuts fall at different depths: 10 is inside p1, 40 follows the x of p0, and 80 lies
        // past the six vectors, after a and b.
        VXFile shortFile;
        OpenTruncated(shortFile, bytes, keep);
        VXGeoPlane3D broken;
        EXPECT_FALSE(broken.Serialize(shortFile)) << keep;
    }
}

TEST_F(GeoArchive, Boxes3DRoundTrip)
{
    VXGeoBoundingBox3D box;
    box.AddPoint(1, 2, 3);
    box.AddPoint(-4, 5, -6);
    std::string bytes = Write([&](VXFile& f) { EXPECT_TRUE(box.Serialize(f)); });
    ASSERT_EQ(bytes.size(), 24u);
    // minX, maxX, minY, maxY, minZ, maxZ.
    const float expected[] = {-4, 1, 2, 5, -6, 3};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(FloatAt(bytes, i * 4), expected[i]);

    VXFile in;
    ASSERT_EQ(in.Open(Path(), VXFILE_READ), 0);
    VXGeoBoundingBox3D copy;
    EXPECT_TRUE(copy.Serialize(in));
    EXPECT_EQ(copy.minX, -4);
    EXPECT_EQ(copy.maxZ, 3);
    EXPECT_EQ(in.Close(), VXFILE_OK);

    VXFile shortFile;
    // Twenty bytes are five of the six floats, so only maxZ is missing and keeps the -1e30 of a
    // new box.
    OpenTruncated(shortFile, bytes, 20);
    VXGeoBoundingBox3D partial;
    EXPECT_FALSE(partial.Serialize(shortFile));
    EXPECT_EQ(partial.minZ, -6);
    EXPECT_EQ(partial.maxZ, -1e30f);
}
