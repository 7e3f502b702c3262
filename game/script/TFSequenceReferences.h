#pragma once

#include "VXLibNG/VXTypes.h"

class TFElement;
class TFLine;
class TFPassage;
class TFSector;
class VXFile;

// How sequence elements keep their references to level objects in a savegame: elements by
// creation serial (-1 none; the elements' own routine), sectors by id, passages by their index in the grid's passage list
// and layer objects (lines) by layer and index (65535 none). Reading resolves at once through the
// engine and the grid of the running level; without them, or for a number that names nothing,
// the pointer reads as null. A failed transfer is reported and gives false.
class TFSequenceReferences
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static bool SerializeElement(VXFile& file, TFElement*& element);
    static bool SerializeSector(VXFile& file, TFSector*& sector);
    static bool SerializePassage(VXFile& file, TFPassage*& passage);
    static bool SerializeLayerObject(VXFile& file, TFLine*& line);

    // One field of a record; reports the archive's error text when the transfer fails.
    static bool Transfer(VXFile& file, void* field, u32 size);
    // True when count records of at least minBytes each can still lie in the file being read
    // (always true when writing).
    static bool CountFits(const VXFile& file, u32 count, u32 minBytes);
};
